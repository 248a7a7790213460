/*
 * Turns the outcome of a statement into a gtest result: no exception adds a failure, a Failure is
 * compared by its number, and an exception of another type passes through to the caller.
 */
#pragma once
// EXPECT_FAILURE(statement, code): the statement throws Failure with that code.

#include <gtest/gtest.h>

#include "shared/files/failure.h"

// The do/while makes the macro a single statement, so it fits under an if without braces. Both
// checks are non-fatal: the test goes on after a mismatch.
#define EXPECT_FAILURE(statement, expectedCode)                                                   \
    do {                                                                                         \
        try {                                                                                    \
            statement;                                                                           \
            ADD_FAILURE() << "expected failure " << ::mojitan::codeNumber(expectedCode)          \
                          << " from: " #statement;                                               \
        } catch (const ::mojitan::Failure& failure_) {                                           \
            EXPECT_EQ(failure_.number(), ::mojitan::codeNumber(expectedCode))                    \
                << #statement << ": " << failure_.what();                                        \
        }                                                                                        \
    } while (false)
