// How ringzoom.scr reads what Windows asks of it: every spelling Windows and
// its settings dialog use, and the mistakes, each one line.
#include "shells/win32/saver_arguments.hpp"

#include <gtest/gtest.h>

namespace ringzoom {
namespace {

using Ask = SaverArguments::Ask;

// One accepted command line: the arguments without the program's name, and what reading them must
// give. An empty list stands for a start with no arguments at all.
struct Understood {
    std::vector<std::string> words;
    Ask ask;
    // The window's handle as a number, 0 where the arguments name none, as with "/s" or a bare
    // "/c".
    std::uintptr_t window;
};

TEST(SaverArguments, TakesEverySpellingWindowsUses) {
    // The number may follow as its own word or after a colon. 18446744073709551615 is 2^64 - 1, so
    // that row equals UINTPTR_MAX only where pointers have 64 bits.
    const Understood cases[] = {
        {{}, Ask::settings, 0},  // a double-click on the file, "Configure"
        {{"/s"}, Ask::show, 0},
        {{"/S"}, Ask::show, 0},
        {{"-s"}, Ask::show, 0},
        {{"/p", "1234"}, Ask::preview, 1234},
        {{"/P:66090"}, Ask::preview, 66090},
        {{"-p", "18446744073709551615"}, Ask::preview, UINTPTR_MAX},
        {{"/c"}, Ask::settings, 0},
        {{"/c:4242"}, Ask::settings, 4242},
        {{"/C", "77"}, Ask::settings, 77},
    };
    for (const Understood& c : cases) {
        const SaverArguments read = read_saver_arguments(c.words);
        // Joined only to label a failure; the row without arguments gets an empty label.
        std::string words;
        for (const std::string& w : c.words) words += w + " ";
        // An empty mistake is how the reader reports success, so it is checked along with the two
        // values.
        EXPECT_EQ(read.mistake, "") << words;
        EXPECT_EQ(read.ask, c.ask) << words;
        EXPECT_EQ(read.window, c.window) << words;
    }
}

TEST(SaverArguments, SaysWhatIsWrongInOneLine) {
    // Ends every message, so the rows below hold only the part before it.
    const std::string usage = " (/s to show it, /p HWND for a preview, /c for its settings)";
    // Two rows are too large in different ways: 123456789012345678901 has 21 digits, while
    // 99999999999999999999 has 20, as many as 2^64 - 1, so counting digits alone would not reject
    // it. A colon form is reported with a space: "/c:x" gives "/c x".
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--fullscreen"}, "ringzoom.scr: --fullscreen: not a screen saver's argument"},
        {{"s"}, "ringzoom.scr: s: not a screen saver's argument"},
        {{"/x"}, "ringzoom.scr: /x: not a screen saver's argument"},
        {{"/save"}, "ringzoom.scr: /save: not a screen saver's argument"},
        {{"/s:12"}, "ringzoom.scr: /s:12: /s takes no window"},
        {{"/s", "12"}, "ringzoom.scr: 12: one argument too many"},
        {{"/p"}, "ringzoom.scr: /p '': not a window"},
        {{"/p", "0"}, "ringzoom.scr: /p 0: not a window"},
        {{"/p", "12ab"}, "ringzoom.scr: /p 12ab: not a window"},
        {{"/p", "-5"}, "ringzoom.scr: /p -5: not a window"},
        {{"/p", "123456789012345678901"}, "ringzoom.scr: /p 123456789012345678901: not a window"},
        {{"/p", "99999999999999999999"}, "ringzoom.scr: /p 99999999999999999999: not a window"},
        {{"/p:1", "2"}, "ringzoom.scr: 2: one argument too many"},
        {{"/c:x"}, "ringzoom.scr: /c x: not a window"},
    };
    for (const auto& [words, said] : cases) {
        const SaverArguments read = read_saver_arguments(words);
        // The label takes the first word, so every row here needs at least one.
        EXPECT_EQ(read.mistake, said + usage) << words[0];
        // Holds even if an expected text above were given a line break by mistake.
        EXPECT_EQ(read.mistake.find('\n'), std::string::npos);
    }
}

}  // namespace
}  // namespace ringzoom
