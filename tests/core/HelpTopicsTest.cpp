// The help topics as shipped (data/help) against the menus and the routine table: whatever the
// window offers, the help explains.
#include "MenuCommands.h"
#include "exchange/RoutineTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace quorvex {
namespace {

bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// Every topic's text, its blanks and line ends run together into single blanks, so a phrase
// the text wraps over two lines or lines up in a table still reads as one.
std::map<std::string, std::string> Topics() {
    std::map<std::string, std::string> topics;
    const std::filesystem::path dir = std::filesystem::path(QUORVEX_SOURCE_DIR) / "data/help";
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".txt") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        std::string text;
        for (char c : bytes.str()) {
            const bool blank = std::isspace(static_cast<unsigned char>(c)) != 0;
            if (!blank)
                text += c;
            else if (!text.empty() && text.back() != ' ')
                text += ' ';
        }
        topics[entry.path().filename().string()] = text;
    }
    return topics;
}

// phrase as a whole: no letter or digit runs on at either end.
bool NamesPhrase(const std::string& text, const std::string& phrase) {
    for (std::size_t at = text.find(phrase); at != std::string::npos;
         at = text.find(phrase, at + 1)) {
        const std::size_t end = at + phrase.size();
        if ((at == 0 || !IsWordChar(text[at - 1]) || !IsWordChar(phrase.front())) &&
            (end == text.size() || !IsWordChar(text[end]) || !IsWordChar(phrase.back())))
            return true;
    }
    return false;
}

bool SomeTopicNames(const std::map<std::string, std::string>& topics, const std::string& phrase) {
    return std::any_of(topics.begin(), topics.end(),
                       [&](const auto& topic) { return NamesPhrase(topic.second, phrase); });
}

std::string Joined(const std::vector<std::string>& items) {
    std::string s;
    for (const std::string& item : items)
        s += "\n  " + item;
    return s;
}

TEST(HelpTopics, NameEveryMenuCommandWhereItIsFound) {
    const auto topics = Topics();
    ASSERT_EQ(topics.size(), 6u);
    // A menu by its name; a command or submenu as "<menu> > <caption>", the way the topics
    // tell the user where to click.
    std::vector<std::string> missing;
    std::size_t commands = 0;
    for (const MenuItem& item : MenuItems()) {
        const std::string caption = PlainCaption(item);
        ASSERT_FALSE(caption.empty()) << item.objectName;
        const std::string phrase =
            item.parent ? PlainCaption(MenuItemNamed(item.parent)) + " > " + caption : caption;
        if (!item.submenu) ++commands;
        if (!SomeTopicNames(topics, phrase)) missing.push_back(phrase);
    }
    EXPECT_GE(commands, 25u);
    EXPECT_TRUE(missing.empty()) << "named in no help topic:" << Joined(missing);
}

TEST(HelpTopics, NameEveryAnalysisProgram) {
    const auto topics = Topics();
    std::vector<std::string> missing;
    std::size_t programs = 0;
    for (const RoutineInfo& routine : Routines()) {
        if (routine.kind != RoutineKind::Program) continue;
        ++programs;
        // Whole names: freqclust2 in a topic does not stand for freqclust.
        if (!SomeTopicNames(topics, routine.program)) missing.push_back(routine.program);
    }
    EXPECT_EQ(programs, 10u);
    EXPECT_TRUE(missing.empty()) << "named in no help topic:" << Joined(missing);
}

TEST(HelpTopics, PhrasesAreMatchedWhole) {
    // The matching the two tests above rely on.
    const struct {
        const char* text;
        const char* phrase;
        bool named;
    } cases[] = {
        {"run freqclust2 now", "freqclust", false},
        {"run freqclust2 and freqclust.", "freqclust", true},
        {"Classification > PSTHs", "Classification > PSTH", false},
        {"(Classification > PSTH)", "Classification > PSTH", true},
        {"File > Open > Pairs > Time,Electrode and", "Pairs > Time,Electrode", true},
        {"Visualization > Rowsy", "Visualization > Rows", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NamesPhrase(c.text, c.phrase), c.named) << c.text << " / " << c.phrase;
}

} // namespace
} // namespace quorvex
