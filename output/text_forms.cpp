// Replace all and the text forms of written lines.
#include "output/text_forms.h"

#include <cstring>

namespace {

constexpr std::string_view kEmptyMarker = "--";

void applyTable(const std::array<ByteReplacement, 10>& table, std::string& text) {
    std::string replaced;
    for (const ByteReplacement& row : table) {
        replaceAll(text, row.from, row.to, replaced);
        text.swap(replaced);
    }
}

}  // namespace

void replaceAll(std::string_view text, std::string_view pattern, std::string_view substitute,
                std::string& out) {
    out.clear();
    size_t scan = 0;
    for (;;) {
        size_t found = text.find(pattern, scan);
        if (found == std::string_view::npos) break;
        out.append(text, scan, found - scan);
        out.append(substitute);
        scan = found + pattern.size();
    }
    out.append(text, scan);
}

std::string replaceAll(std::string_view text, std::string_view pattern,
                       std::string_view substitute) {
    std::string out;
    replaceAll(text, pattern, substitute, out);
    return out;
}

void appendWithoutEmptyMarkers(std::string_view line, std::string& out) {
    size_t scan = 0;
    for (;;) {
        size_t found = line.find(kEmptyMarker, scan);
        if (found == std::string_view::npos) break;
        out.append(line, scan, found - scan);
        scan = found + kEmptyMarker.size();
    }
    out.append(line, scan);
}

void removeEmptyMarkers(std::string& line) {
    // The kept bytes move left over the removed markers; reading stays ahead of writing.
    const std::string_view text = line;
    size_t kept = 0;
    size_t scan = 0;
    for (;;) {
        size_t found = text.find(kEmptyMarker, scan);
        size_t pieceEnd = found == std::string_view::npos ? text.size() : found;
        if (kept != scan) std::memmove(line.data() + kept, line.data() + scan, pieceEnd - scan);
        kept += pieceEnd - scan;
        if (found == std::string_view::npos) break;
        scan = found + kEmptyMarker.size();
    }
    line.resize(kept);
}

void applyExcelForm(std::string& line) {
    // Both replacements are of single bytes, so one pass does them in their order: a
    // "," that has become ";" is never turned back, and a "." becomes the new ",".
    for (char& c : line) {
        if (c == ',') {
            c = ';';
        } else if (c == '.') {
            c = ',';
        }
    }
}

void applyHeaderTextForm(std::string& header, const RunSettings& settings) {
    if (settings.csv) {
        for (char& c : header) {
            if (c == ',') c = ';';
        }
    }
    if (settings.ansi) {
        applyTable(kLatin1HeaderTable, header);
    } else if (settings.ascii) {
        applyTable(kCodePage437HeaderTable, header);
    }
}
