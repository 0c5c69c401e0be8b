/*
 * Turns program arguments into calls on handlers that were registered beforehand, and builds the
 * help text from the same table. Registration fills a list of options; parse() then walks the
 * arguments in order, looks each name up, records it as given and passes its text, wrapped in a
 * Value, to the option's handler. The handler calls the Value's readers, which either return a
 * checked result or throw UsageError with the option and value quoted. Options must therefore be
 * registered before parse() runs, and handlers that ran before a mistake have already had their
 * effect.
 */
#include "cli/options.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/standard_output.hpp"

namespace ringzoom {

namespace {

constexpr std::size_t HELP_WIDTH = 80, HELP_COLUMN = 24;

// Words of `text` in lines of at most `width` (a longer word alone), the
// lines after the first indented by `indent`.
std::string wrapped(const std::string& text, std::size_t width, std::size_t indent) {
    // `line` holds the line being filled and moves to `out` only when the next word would overflow
    // it. `width` does not count the indent, so a caller must subtract it first. Runs of spaces
    // collapse to one, and empty text gives an empty string.
    std::string out, line;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        start = end + 1;
        if (word.empty()) continue;
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += line + "\n" + std::string(indent, ' ');
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return out + line;
}

// %g drops trailing zeros, so a limit of 16.0 reads "16" and 0.5 reads "0.5".
std::string number_text(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

}  // namespace

// An empty value is written as '' so that the message still shows where it stood.
std::string Value::shown() const {
    const std::string value = text_.empty() ? "''" : text_;
    return option_ + (joined_ ? "=" : " ") + value;
}

void Value::refuse(const std::string& what) const { throw UsageError(shown() + ": " + what); }

// from_chars takes no leading space or plus sign, and the end check rejects trailing text, so "+5"
// and "16x" are both "not a whole number". A number too long for the type still counts as a number
// and gets a range message instead.
long long Value::whole(long long least, long long most) const {
    long long v = 0;
    const auto [end, ec] = std::from_chars(text_.data(), text_.data() + text_.size(), v);
    const bool number = !text_.empty() && end == text_.data() + text_.size() &&
                        (ec == std::errc() || ec == std::errc::result_out_of_range);
    if (!number) refuse("not a whole number");
    // Past what a long long holds, either way: its sign says which way.
    const bool huge = ec == std::errc::result_out_of_range && text_[0] != '-';
    if (most == NO_LIMIT && (huge || v > most)) refuse("too large");
    // On overflow from_chars leaves v at 0, which could lie inside the range, so the error code
    // has to be tested as well as v.
    if (ec == std::errc::result_out_of_range || v < least || v > most)
        refuse(most == NO_LIMIT ? "must be at least " + std::to_string(least)
                                : "must be from " + std::to_string(least) + " to " + std::to_string(most));
    return v;
}

double Value::real(double least, double most, const std::string& range) const {
    char* end = nullptr;
    const double v = std::strtod(text_.c_str(), &end);
    // strtod also accepts "inf" and "nan" and turns 1e999 into infinity; the finite test rejects
    // all three.
    if (text_.empty() || *end != '\0' || !std::isfinite(v)) refuse("not a number");
    if (!(v >= least) || v > most) refuse("must be " + (range.empty() ? "from " + number_text(least) + " to " +
                                                                            number_text(most)
                                                                      : range));
    return v;
}

std::string Value::one_of(std::initializer_list<const char*> names) const {
    return one_of(std::vector<std::string>(names.begin(), names.end()));
}

std::string Value::one_of(const std::vector<std::string>& names) const {
    std::string listed;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (text_ == names[i]) return text_;
        // Builds the list for the message while searching: three names give "a, b or c".
        listed += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    }
    refuse("not " + listed);
}

OptionTable::OptionTable(std::string program, std::string usage, std::string about, std::string version)
    : program_(std::move(program)), usage_(std::move(usage)), about_(std::move(about)), version_(std::move(version)) {}

// The reference points into the vector, so it holds only until the next add(); callers fill in the
// option at once.
OptionTable::Option& OptionTable::add(const std::string& names, const std::string& help) {
    Option o;
    const auto comma = names.find(", ");
    if (comma != std::string::npos) {
        o.short_name = names.substr(0, comma);
        o.long_name = names.substr(comma + 2);
    } else {
        o.long_name = names;
    }
    o.help = help;
    options_.push_back(o);
    return options_.back();
}

void OptionTable::flag(const std::string& names, const std::string& help, std::function<void()> take) {
    add(names, help).take_flag = std::move(take);
}

void OptionTable::value(const std::string& names, const std::string& value_name, const std::string& help,
                        std::function<void(const Value&)> take) {
    Option& o = add(names, help);
    o.takes_value = true;
    o.value_name = value_name;
    o.take_value = std::move(take);
}

void OptionTable::joined(const std::string& names, const std::string& value_name, const std::string& help,
                         std::function<void(const Value&)> take) {
    Option& o = add(names, help);
    o.takes_value = o.only_joined = true;
    o.value_name = value_name;
    o.take_value = std::move(take);
}

void OptionTable::refused(const std::string& long_name, const std::string& why) {
    Option& o = add(long_name, "");
    o.hidden = true;
    o.takes_value = o.only_joined = true;  // --name or --name=anything: refused the same
    const std::string said = long_name + ": " + why;
    // The lambda keeps its own copy of the message, because it runs during parse(), after this
    // call's arguments are gone.
    o.take_value = [said](const Value&) { throw UsageError(said); };
}

const OptionTable::Option* OptionTable::find(const std::string& name) const {
    for (const Option& o : options_)
        if (name == o.long_name || (!o.short_name.empty() && name == o.short_name)) return &o;
    return nullptr;
}

void OptionTable::answer(const std::string& text) {
    answer_status_ = 0;
    if (show_) {
        show_(text);
        return;
    }
    // Cleared so that an older error is not reported as the reason for this write failing.
    errno = 0;
    const bool written = std::fputs(text.c_str(), stdout) >= 0;
    // Output may sit in the buffer after fputs, so a full disk might only show up once it is
    // flushed.
    const bool flushed = std::fflush(stdout) == 0;
    const int error = standard_output_closed() ? EBADF : errno ? errno : EIO;
    if (written && flushed && !std::ferror(stdout) && !standard_output_closed()) {
        answer_status_ = 0;
        return;
    }
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n", program_.c_str(), std::strerror(error));
    answer_status_ = 1;
}

bool OptionTable::parse(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Answered as soon as it is reached: an earlier mistake wins, and later arguments are not
        // read.
        if (arg == "-h" || arg == "--help") {
            answer(help());
            return false;
        }
        if (arg == "--version") {
            answer(program_ + " " + version_ + "\n");
            return false;
        }
        // An empty argument and a lone "-" are refused here too.
        if (arg.size() < 2 || arg[0] != '-' ) throw UsageError("unexpected argument " + arg + " (see --help)");
        // --name=VALUE, -nVALUE, or the name alone.
        std::string name = arg, text;
        bool attached = false;
        if (arg.rfind("--", 0) == 0) {
            // Splits at the first "=", so any further ones stay in the value.
            const auto eq = arg.find('=');
            if (eq != std::string::npos) {
                name = arg.substr(0, eq);
                text = arg.substr(eq + 1);
                attached = true;
            }
        } else if (arg.size() > 2) {
            name = arg.substr(0, 2);
            text = arg.substr(2);
            attached = true;
        }
        const Option* o = find(name);
        // A short flag with text attached is unknown as a whole, while a long flag with "=" gets
        // the more exact message below.
        if (!o || (attached && !o->takes_value && arg.rfind("--", 0) != 0)) {
            throw UsageError("unknown option " + arg + " (see --help)");
        }
        if (!o->takes_value) {
            if (attached) throw UsageError(o->long_name + " takes no value (see --help)");
            // Stored under the long name, so given() also finds options typed in their short form.
            given_.insert(o->long_name);
            o->take_flag();
            continue;
        }
        if (!attached && !o->only_joined) {
            if (i + 1 >= argc) throw UsageError(o->long_name + " needs a value (" + o->value_name + ")");
            // Takes the next argument whatever it looks like, so "-3" can be a value, and so can
            // "--help".
            text = argv[++i];
        }
        given_.insert(o->long_name);
        // Must come before the next test, which would otherwise let a refused option without "="
        // pass silently.
        if (o->hidden) o->take_value(Value(o->long_name, text, true));
        if (o->only_joined && !attached) continue;  // alone: the default the program keeps
        // An empty text after "=" still arrives here, so the handler can refuse it.
        o->take_value(Value(o->long_name, text, o->only_joined));
    }
    return true;
}

std::string OptionTable::help() const {
    std::string out = usage_ + "\n" + wrapped(about_, HELP_WIDTH, 0) + "\n\nOptions:\n";
    // A copy, since parse() answers these two itself and they must not enter the real table.
    std::vector<Option> all = options_;
    Option h, v;
    h.short_name = "-h";
    h.long_name = "--help";
    h.help = "print this help and exit";
    v.long_name = "--version";
    v.help = "print the version and exit";
    all.insert(all.begin(), {h, v});
    for (const Option& o : all) {
        if (o.hidden) continue;
        // Four spaces stand in for "-h, ", keeping the long names aligned.
        std::string names = "  " + (o.short_name.empty() ? std::string("    ") : o.short_name + ", ") + o.long_name;
        if (o.takes_value) names += o.only_joined ? "[=" + o.value_name + "]" : " " + o.value_name;
        const std::string text = wrapped(o.help, HELP_WIDTH - HELP_COLUMN, HELP_COLUMN);
        // Names of up to 22 characters leave at least two spaces before column 24; longer ones get
        // a line to themselves.
        if (names.size() + 2 > HELP_COLUMN) out += names + "\n" + std::string(HELP_COLUMN, ' ') + text + "\n";
        else out += names + std::string(HELP_COLUMN - names.size(), ' ') + text + "\n";
    }
    return out;
}

}  // namespace ringzoom
