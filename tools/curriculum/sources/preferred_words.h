#pragma once
// Example words picked by hand for kanji whose best-scored dictionary word is a poor one for
// a child (天下 for 天, 面 つら for 面, 大佐 for 佐). Each still has to be a common word of the
// dictionary that fits the word panel; one that is not is named in the report and the
// scored choice stands.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mojitan::curriculum {

struct PreferredWord {
    std::string kanji, word, reading;  // UTF-8
};

const std::vector<PreferredWord>& preferredWords();
std::optional<PreferredWord> preferredWordFor(std::string_view kanji);

} // namespace mojitan::curriculum
