// Replace all and the text forms of written lines.
#include "output/text_forms.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {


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

size_t copyWithoutEmptyMarkers(const char* in, size_t size, char* out) {
    size_t i = 0;
    size_t k = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time while no "--" starts among them: most blocks of a line hold
    // none. A block with one goes through the byte loop below.
    const __m128i dash = _mm_set1_epi8('-');
    while (i + 16 < size) {
        __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        unsigned dashes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, dash)));
        bool pairStarts = (dashes & (dashes >> 1)) != 0 || ((dashes >> 15) != 0 && in[i + 16] == '-');
        if (!pairStarts) {
            // out never runs ahead of in, so this overwrites only bytes already read.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), block);
            i += 16;
            k += 16;
            continue;
        }
        const size_t blockEnd = i + 16;
        while (i < blockEnd) {
            if (in[i] == '-' && in[i + 1] == '-') {
                i += 2;
            } else {
                out[k++] = in[i++];
            }
        }
    }
#endif
    while (i < size) {
        if (in[i] == '-' && i + 1 < size && in[i + 1] == '-') {
            i += 2;
        } else {
            out[k++] = in[i++];
        }
    }
    return k;
}

void copyExcelForm(const char* in, size_t size, char* out) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i point = _mm_set1_epi8('.');
    const __m128i semicolon = _mm_set1_epi8(';');
    for (; i + 16 <= size; i += 16) {
        __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        __m128i isComma = _mm_cmpeq_epi8(block, comma);
        __m128i isPoint = _mm_cmpeq_epi8(block, point);
        block = _mm_or_si128(_mm_andnot_si128(isComma, block), _mm_and_si128(isComma, semicolon));
        block = _mm_or_si128(_mm_andnot_si128(isPoint, block), _mm_and_si128(isPoint, comma));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), block);
    }
#endif
    for (; i < size; ++i) {
        char c = in[i];
        out[i] = c == ',' ? ';' : c == '.' ? ',' : c;
    }
}

void appendWithoutEmptyMarkers(std::string_view line, std::string& out) {
    const size_t before = out.size();
    out.resize(before + line.size());
    out.resize(before + copyWithoutEmptyMarkers(line.data(), line.size(), out.data() + before));
}

void removeEmptyMarkers(std::string& line) {
    line.resize(copyWithoutEmptyMarkers(line.data(), line.size(), line.data()));
}

void applyExcelForm(std::string& line) {
    // Both replacements are of single bytes, so one pass does them in their order: a
    // "," that has become ";" is never turned back, and a "." becomes the new ",".
    copyExcelForm(line.data(), line.size(), line.data());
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
