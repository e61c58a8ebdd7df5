#pragma once

#include <CLI/CLI.hpp>

#include <sstream>
#include <string>
#include <vector>

// --help with room for the option column: what an option needs or excludes goes after its
// description, where it does not push the description onto a line of its own.
class HelpFormatter : public CLI::Formatter {
public:
    static constexpr std::size_t kOptionColumn = 34;

    HelpFormatter() { column_width(kOptionColumn); }

    std::string make_option_opts(const CLI::Option* opt) const override {
        std::ostringstream out;
        if (!opt->get_option_text().empty()) {
            out << " " << opt->get_option_text();
        } else if (opt->get_type_size() != 0) {
            if (!opt->get_type_name().empty()) {
                out << " " << get_label(opt->get_type_name());
            }
            if (!opt->get_default_str().empty()) {
                out << "=" << opt->get_default_str();
            }
            if (opt->get_expected_max() == CLI::detail::expected_max_vector_size) {
                out << " ...";
            }
            if (opt->get_required()) {
                out << " " << get_label("REQUIRED");
            }
        }
        // Keeps at least two spaces before a description on the same line.
        out << " ";
        return out.str();
    }

    std::string make_option_desc(const CLI::Option* opt) const override {
        std::string text = opt->get_description();
        AppendNames(text, "needs", opt->get_needs());
        AppendNames(text, "not with", opt->get_excludes());
        return text;
    }

private:
    template <typename Options>
    static void AppendNames(std::string& text, const char* what, const Options& options) {
        if (options.empty()) {
            return;
        }
        text += text.empty() ? "(" : " (";
        text += what;
        const char* separator = " ";
        for (const CLI::Option* other : options) {
            text += separator + other->get_name();
            separator = ", ";
        }
        text += ")";
    }
};
