// The command lines of ringzoom (the window, the saver, the terminal, the
// Windows program) and of ringzoom-capture: one table of options each,
// from which the reading, every message and --help all come.
//
//   OptionTable table("ringzoom", "Usage: ringzoom [OPTIONS]", "What it is.");
//   table.flag("--fullscreen", "start in fullscreen", [&] { fullscreen = true; });
//   table.value("--scale", "N", "a window of N x 320x240", [&](const Value& v) { scale = v.whole(1, 16); });
//   if (!table.parse(argc, argv)) return 0;  // --help or --version answered
//
// A value comes as "--name VALUE" or "--name=VALUE" ("-n VALUE", "-nVALUE"
// for a short name); one declared `joined` only after "=" (--terminal=HOW,
// where --terminal alone means the default). "-h", "--help" and
// "--version" are every table's own. A mistake throws UsageError, whose
// text is the one line to say, the same words for the same mistake in
// every program:
//   unknown option X (see --help)       unexpected argument X (see --help)
//   --name needs a value (VALUE)        --name V: not a whole number
//   --name V: must be from A to B       --name V: must be at least A
//   --name V: not a number              --name V: not a, b or c
// An empty value is a mistake like any other, never the default.
#pragma once

#include <functional>
#include <initializer_list>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace ringzoom {

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A value as given, with the readers that check it.
class Value {
public:
    Value(std::string option, std::string text, bool joined) : option_(std::move(option)), text_(std::move(text)),
                                                               joined_(joined) {}
    const std::string& text() const { return text_; }
    // "--name V" (or "--name=V" for a value that only comes joined), for messages.
    std::string shown() const;
    // A whole number from `least` to `most`.
    long long whole(long long least, long long most = NO_LIMIT) const;
    // A finite number from `least` to `most` (`range`: how the range is said).
    double real(double least, double most, const std::string& range) const;
    // One of the names given.
    std::string one_of(std::initializer_list<const char*> names) const;
    std::string one_of(const std::vector<std::string>& names) const;
    // Throws the value's own mistake: "--name V: `what`".
    [[noreturn]] void refuse(const std::string& what) const;

    static constexpr long long NO_LIMIT = (1LL << 62);

private:
    std::string option_, text_;
    bool joined_;
};

class OptionTable {
public:
    // `usage`: the usage line; `about`: what the program is, a paragraph.
    OptionTable(std::string program, std::string usage, std::string about, std::string version);

    // `names`: "--long", or "-s, --long".
    void flag(const std::string& names, const std::string& help, std::function<void()> take);
    void value(const std::string& names, const std::string& value_name, const std::string& help,
               std::function<void(const Value&)> take);
    // A value that only comes after "=": alone, the option takes `plain`.
    void joined(const std::string& names, const std::string& value_name, const std::string& help,
                std::function<void(const Value&)> take);

    // An option this program knows but does not take here, with why (not
    // in the help): "--name: `why`".
    void refused(const std::string& long_name, const std::string& why);

    // Reads the arguments, in order; false when --help or --version was
    // asked for and printed (the program ends with status 0).
    bool parse(int argc, char** argv);
    // After parse() answered --help or --version: the status to exit with,
    // 0, or 1 where the answer could not be written (said on standard error).
    int answer_status() const { return answer_status_; }
    // Where --help's and --version's answers go instead of standard output
    // (a program with no console: a message box).
    void answer_with(std::function<void(const std::string&)> show) { show_ = std::move(show); }
    bool given(const std::string& long_name) const { return given_.count(long_name) > 0; }
    // The help, wrapped at 80 columns.
    std::string help() const;

private:
    void answer(const std::string& text);  // --help's or --version's, on standard output

    std::function<void(const std::string&)> show_;
    struct Option {
        std::string short_name, long_name, value_name, help;
        bool takes_value = false, only_joined = false, hidden = false;
        std::function<void()> take_flag;
        std::function<void(const Value&)> take_value;
    };
    int answer_status_ = 0;
    Option& add(const std::string& names, const std::string& help);
    const Option* find(const std::string& name) const;

    std::string program_, usage_, about_, version_;
    std::vector<Option> options_;
    std::set<std::string> given_;
};

}  // namespace ringzoom
