// The command line of the practice-sheet program.
#include "print/command_line.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <ostream>
#include <stdexcept>

#include "pages/document_file.h"
#include "print/sheet_job.h"
#include "shared/files/cp932.h"
#include "shared/files/failure.h"
#include "shared/files/utf8_path.h"
#include "shared/lists/list_file.h"

namespace mojitan::print {

namespace {

// Goes to standard output for --help, where it is the answer asked for, and to the error stream
// after any ArgumentError.
constexpr const char* USAGE = "usage: mojitan-print --category CATEGORY [--kanji KANJI] [--output FILE.pdf]\n";

// Added only when a failure's code is NOT_FOUND, since being started in the wrong folder then
// shows up as a missing list.
constexpr const char* CURRICULUM_HINT = "種類.txt, its lists and 漢字データ; the installed one is share/mojitan";

// A count of 1 gives "1 page", 3 gives "3 pages".
std::string pagesText(std::size_t pages) { return std::to_string(pages) + (pages == 1 ? " page" : " pages"); }

// A relative file name is meant from the folder the command was given in, which the program
// left for the curriculum folder (or the launcher did, and says where that was).
std::filesystem::path outputFile(const std::string& name) { return pages::commandLineFile(name); }

// The curriculum's names are compared as CP932 bytes, so an argument has to be converted before it
// is looked up. Text that toCp932 refuses can match no name; it becomes an ArgumentError and ends
// with status 2 like an unknown name. `what` is only the word for the message.
std::string cp932Argument(const std::string& utf8, const char* what) {
    try {
        return toCp932(utf8);
    } catch (const std::invalid_argument&) {
        throw ArgumentError{std::string("the ") + what + " \"" + utf8 + "\" is not in the curriculum"};
    }
}

} // namespace

// Walks the arguments once; an option with a value uses up two of them. The checks run in a fixed
// order: unknown option, missing value, repeated option.
SheetArguments parseSheetArguments(const std::vector<std::string>& arguments) {
    SheetArguments parsed;
    bool haveCategory = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (option == "--help" || option == "-h") {
            parsed.help = true;
            continue;
        }
        if (option != "--category" && option != "--kanji" && option != "--output")
            throw ArgumentError{"unknown argument \"" + option + "\""};
        // The bound is tested before the next argument is read. Refusing an empty value as well
        // lets runCommandLine use an empty kanji to mean that none was asked for.
        if (i + 1 >= arguments.size() || arguments[i + 1].empty())
            throw ArgumentError{option + " needs a value"};
        // Stepping i here keeps the loop from reading the value as an option; `option` still
        // refers to the element before it.
        const std::string& value = arguments[++i];
        // A null slot stands for --category, whose field is a plain string; haveCategory does for
        // it what has_value does for the other two.
        std::optional<std::string>* slot = option == "--kanji" ? &parsed.kanji : option == "--output" ? &parsed.output : nullptr;
        if ((slot && slot->has_value()) || (!slot && haveCategory)) throw ArgumentError{option + " is given twice"};
        if (slot)
            *slot = value;
        else {
            parsed.category = value;
            haveCategory = true;
        }
    }
    // --help lifts the need for a category, but wrong arguments beside it have already thrown.
    if (!parsed.help && !haveCategory) throw ArgumentError{"--category is missing"};
    return parsed;
}

// Works in two stages: the first try settles every argument against the curriculum, the second
// makes the sheets, so nothing is printed or written for a request that is refused. `parsed` keeps
// the UTF-8 text for messages, while `category` and `kanji` hold the CP932 forms.
int runCommandLine(const std::vector<std::string>& arguments, pages::DocumentPrinter& printer, std::ostream& out,
                   std::ostream& errors) {
    SheetArguments parsed;
    std::string category, kanji;
    std::vector<std::string> kanjiList;
    try {
        parsed = parseSheetArguments(arguments);
        if (parsed.help) {
            out << USAGE;
            return 0;
        }
        category = cp932Argument(parsed.category, "category");
        const std::vector<std::string> categories = readCategoryList();
        // The category must be one of the listed ones before its name is used to read a kanji
        // list.
        if (std::find(categories.begin(), categories.end(), category) == categories.end())
            throw ArgumentError{"種類.txt has no category \"" + parsed.category + "\""};
        kanjiList = readKanjiList(category);
        if (parsed.kanji) {
            kanji = cp932Argument(*parsed.kanji, "kanji");
            if (std::find(kanjiList.begin(), kanjiList.end(), kanji) == kanjiList.end())
                throw ArgumentError{"the category " + parsed.category + " has no kanji \"" + *parsed.kanji + "\""};
        }
    } catch (const ArgumentError& error) {
        errors << "mojitan-print: " << error.why << "\n" << USAGE;
        return USAGE_ERROR;
    } catch (const Failure& failure) {
        errors << "mojitan-print: " << failure.what() << "\n";
        if (failure.code() == FailureCode::NOT_FOUND)
            errors << "mojitan-print: the curriculum is read from the current folder (" << CURRICULUM_HINT << ")\n";
        return failure.number();
    }

    try {
        const SheetJob job = prepareSheets(category, kanjiList, kanji);
        if (parsed.output) {
            const std::filesystem::path file = outputFile(*parsed.output);
            // The whole PDF is rendered before writeDocumentFile is called, so a failure while
            // drawing leaves an existing file as it was.
            pages::writeDocumentFile(file, renderSheets(job));
            out << job.title() << ": " << pagesText(job.pageCount) << " written to " << utf8Of(file) << "\n";
        } else {
            printSheets(printer, job);
            out << job.title() << ": " << pagesText(job.pageCount) << " sent to the default printer\n";
        }
        return 0;
    } catch (const Failure& failure) {
        errors << "mojitan-print: " << failure.what() << "\n";
        return failure.number();
    } catch (const std::bad_alloc&) {
        errors << "mojitan-print: failure " << codeNumber(FailureCode::OUT_OF_MEMORY) << ": out of memory\n";
        return codeNumber(FailureCode::OUT_OF_MEMORY);
    } catch (const std::runtime_error& error) {
        // The typeface is not installed.
        errors << "mojitan-print: " << error.what() << "\n";
        return 1;
    }
}

} // namespace mojitan::print
