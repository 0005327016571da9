/*
 * Turns a list of class profiles into three reports: an aligned text table, CSV with one row per
 * column, and one HTML page. All three share Percent for the fill rate, CountsText for the
 * datatype and language counts, and FlagText for the flags, so the reports agree. The HTML page
 * passes every text through Html before placing it, and draws fill rates and value spreads with
 * Bar.
 */
#include "automation/UProfileReport.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/io/UTxtWriter.h"
#include "engine/values/UConvertUtil.h"

namespace velmora {

namespace {

// One decimal place: a share of 0.4567 prints as "45.7".
std::string Percent(const TColumnProfile& column, std::int64_t subjects) {
    return fmt::format("{:.1f}", 100.0 * column.FilledShare(subjects));
}

// An empty class name is the profile of a file without classes, where every subject is a row.
std::string ClassTitle(const TClassProfile& profile) {
    return profile.Class.empty() ? std::string("(every subject)") : profile.Class;
}

// Replaces &, <, > and the double quote with entities, so text from the file can sit in an element
// or a double-quoted attribute.
std::string Html(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// A bar of `share` (0 to 1) of its width: a table, which every HTML renderer
// (the window's included) draws the same.
std::string Bar(double share, const char* colour) {
    // Rounds to the nearest whole percent: 0.456 becomes 45.6 + 0.5 = 46.1, so 46. The filled cell
    // is left out at 0 and the grey cell at 100, so no cell has zero width.
    int percent = static_cast<int>(share * 100.0 + 0.5);
    std::string bar = "<table class=\"bar\" width=\"160\" cellspacing=\"0\" cellpadding=\"0\"><tr>";
    if (percent > 0)
        bar += fmt::format("<td width=\"{}%\" bgcolor=\"{}\">&nbsp;</td>", percent, colour);
    if (percent < 100)
        bar += fmt::format("<td width=\"{}%\" bgcolor=\"#e6e6e6\"></td>", 100 - percent);
    return bar + "</tr></table>";
}

// Subjects by number of values, as "1: n, 2: m" with a small bar each.
std::string SpreadHtml(const TColumnProfile& column) {
    // The bars are scaled to the largest subject count, so that count draws full width: a spread
    // {1: 80, 2: 20} gives bars of 1.0 and 0.25.
    std::int64_t most = 0;
    for (const auto& [values, subjects] : column.Spread) most = std::max(most, subjects);
    std::string html;
    for (const auto& [values, subjects] : column.Spread) {
        html += fmt::format("<div class=\"spread\">{} value{}: {}</div>", values,
                            values == 1 ? "" : "s", subjects);
        html +=
            Bar(most ? static_cast<double>(subjects) / static_cast<double>(most) : 0.0, "#8a6fb3");
    }
    return html;
}

}  // namespace

// std::map walks its keys in sorted order, so the names come out sorted; an empty map gives an
// empty string.
std::string CountsText(const std::map<std::string, std::int64_t>& counts) {
    std::string text;
    for (const auto& [name, count] : counts) {
        if (!text.empty()) text += "; ";
        text += name + "=" + std::to_string(count);
    }
    return text;
}

std::string ProfileCsv(const std::vector<TClassProfile>& classes) {
    // The header is written even when there are no classes, so an empty profile is still a valid
    // CSV.
    std::string csv = std::string(kProfileCsvHeader) + "\n";
    for (const TClassProfile& profile : classes) {
        for (const TColumnProfile& column : profile.Columns) {
            std::string line;
            // The fields follow the order of kProfileCsvHeader; a change to one must be made in
            // the other.
            for (const std::string& field :
                 {profile.Class, column.Column, column.Predicate, std::to_string(profile.Subjects),
                  std::to_string(column.Filled), Percent(column, profile.Subjects),
                  std::to_string(column.MaxValues), std::to_string(column.MultiSubjects),
                  CountsText(column.Datatypes), CountsText(column.Languages),
                  std::to_string(column.Longest), column.SqlType,
                  FlagText(column, profile.Subjects), column.TypeReason}) {
                if (!line.empty()) line += ',';
                // Each field is quoted by AppendQuoted with the double quote, and the fields are
                // joined by commas.
                AppendQuoted(line, field, "\"", false);
            }
            csv += line + "\n";
        }
    }
    return csv;
}

std::string ProfileText(const std::vector<TClassProfile>& classes) {
    std::string text;
    for (const TClassProfile& profile : classes) {
        if (!text.empty()) text += "\n";
        text += fmt::format("Class {}: {} subjects\n", ClassTitle(profile), profile.Subjects);
        // The starting widths are the lengths of the header words "column", "type" and "why", so
        // the header always fits.
        std::size_t width = 6, typeWidth = 4, whyWidth = 3;
        for (const auto& column : profile.Columns) {
            width = std::max(width, CharCount(column.Column));
            typeWidth = std::max(typeWidth, CharCount(column.SqlType));
            whyWidth = std::max(whyWidth, CharCount(column.TypeReason));
        }
        // fmt widths are minimums, so a name longer than the cap is not cut; it pushes the rest of
        // its line to the right.
        width = std::min<std::size_t>(width, 40);
        whyWidth = std::min<std::size_t>(whyWidth, 48);
        // "filled" is six wide to match the rows' five-wide number plus "%".
        text += fmt::format("  {:<{}}  {:>6}  {:>4}  {:>7}  {:>7}  {:<{}}  {:<{}}  {}\n", "column",
                            width, "filled", "max", "multi", "longest", "type", typeWidth, "why",
                            whyWidth, "flags / datatypes");
        for (const auto& column : profile.Columns) {
            std::string notes = FlagText(column, profile.Subjects);
            std::string kinds = CountsText(column.Datatypes);
            std::string languages = CountsText(column.Languages);
            // The notes are the flags, then " / ", then the datatype and language counts joined by
            // "; "; each separator appears only when both of its sides have text.
            if (!languages.empty()) kinds += (kinds.empty() ? "" : "; ") + languages;
            if (!kinds.empty()) notes += (notes.empty() ? "" : " / ") + kinds;
            text += fmt::format("  {:<{}}  {:>5}%  {:>4}  {:>7}  {:>7}  {:<{}}  {:<{}}  {}\n",
                                column.Column, width, Percent(column, profile.Subjects),
                                column.MaxValues, column.MultiSubjects, column.Longest,
                                column.SqlType, typeWidth, column.TypeReason, whyWidth, notes);
        }
    }
    return text;
}

std::string ProfileHtml(const std::vector<TClassProfile>& classes, const std::string& fileName) {
    // The file name is escaped in both the title and the heading.
    std::string html =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Profile of " + Html(fileName) +
        "</title>\n<style>body{font-family:sans-serif;margin:1.5em;color:#222}"
        "table.profile{border-collapse:collapse;margin-bottom:2em}"
        "table.profile th,table.profile td{border:1px solid #ccc;padding:3px 6px;"
        "vertical-align:top;text-align:left}table.profile th{background:#f2f2f2}"
        "td.num{text-align:right}.iri{color:#666;font-size:85%}.flag{color:#b03a2e;"
        "font-weight:bold}.spread{font-size:85%}table.bar{margin:2px 0}</style></head>\n<body>\n"
        "<h1>Profile of " +
        Html(fileName) + "</h1>\n";
    for (const TClassProfile& profile : classes) {
        html += fmt::format("<h2>{}</h2>\n<p>{} subjects</p>\n", Html(ClassTitle(profile)),
                            profile.Subjects);
        html +=
            "<table class=\"profile\"><tr><th>Column</th><th>Filled</th><th>Values per "
            "subject</th><th>Datatypes and languages</th><th>Longest</th><th>SQL "
            "type</th><th>Flags</th></tr>\n";
        for (const TColumnProfile& column : profile.Columns) {
            std::string kinds = CountsText(column.Datatypes);
            std::string languages = CountsText(column.Languages);
            if (!languages.empty()) kinds += (kinds.empty() ? "" : "; ") + languages;
            // Each row shows the column name with its predicate below it, the filled count and
            // percent with a bar, the spread, the datatypes and languages, the longest value, the
            // SQL type with its reason, and the flags.
            html += fmt::format(
                "<tr><td>{}<div class=\"iri\">{}</div></td><td class=\"num\">{} ({}%){}</td>"
                "<td>{}</td><td>{}</td><td class=\"num\">{}</td><td>{}<div class=\"iri\">{}</div>"
                "</td><td class=\"flag\">{}</td></tr>\n",
                Html(column.Column), Html(column.Predicate), column.Filled,
                Percent(column, profile.Subjects),
                Bar(column.FilledShare(profile.Subjects), "#3c8dbc"), SpreadHtml(column),
                Html(kinds), column.Longest, Html(column.SqlType), Html(column.TypeReason),
                Html(FlagText(column, profile.Subjects)));
        }
        html += "</table>\n";
    }
    return html + "</body></html>\n";
}

}  // namespace velmora
