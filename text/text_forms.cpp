// Replace all and the text forms of written lines.
#include "text/text_forms.h"

#include <algorithm>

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

namespace {

// The empty-marker rule one byte at a time: a "-" followed by a "-" goes with it.
size_t copyWithoutEmptyMarkersByteWise(const char* in, size_t size, char* out) {
    size_t k = 0;
    for (size_t i = 0; i < size;) {
        if (in[i] == '-' && i + 1 < size && in[i + 1] == '-') {
            i += 2;
        } else {
            out[k++] = in[i++];
        }
    }
    return k;
}

}  // namespace

size_t removeEmptyMarkersInPlace(char* text, size_t size) {
    return copyWithoutEmptyMarkersByteWise(text, size, text);
}

#if defined(__SSE2__)
namespace {

// One step of the block-wise empty-marker rule at in[i], for a text of `size` bytes: moves
// i past the sixteen bytes there (or seventeen, when the last marker reaches into the next
// block) and k past the bytes written for them, counting bytes beyond the text as kept.
// Reads in[i] to in[i + 17]; writes out[k] to out[k + 15]. Bytes beyond the text count as
// no dashes. Where every run of dashes starting in the block is at most two long, each
// "--" is a marker of its own and the bytes between markers move as sixteen-byte pieces.
// A block where a longer run starts goes byte by byte, since which of its dashes pair up
// depends on where the run began. The two bytes after the block show runs that reach past
// it.
inline void removeMarkersOfBlock(const char* in, size_t size, size_t& i, char* out, size_t& k) {
    // Bit j of `pairs` marks a dash at i + j followed by one at i + j + 1; bit j of `runs`
    // also a third at i + j + 2.
    const __m128i dash = _mm_set1_epi8('-');
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    const auto dashesAt = [&](const __m128i& bytes) {
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, dash)));
    };
    unsigned pairs =
        dashesAt(block) & dashesAt(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 1)));
    unsigned runs = pairs & dashesAt(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 2)));
    if (size - i < 18) {
        const unsigned inText = (1u << (size - i)) - 1;
        pairs &= inText >> 1;
        runs &= inText >> 2;
    }
    if (pairs == 0) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), block);
        i += 16;
        k += 16;
        return;
    }
    if (runs != 0) {
        const size_t blockEnd = std::min(i + 16, size);
        while (i < blockEnd) {
            if (in[i] == '-' && i + 1 < size && in[i + 1] == '-') {
                i += 2;
            } else {
                out[k++] = in[i++];
            }
        }
        return;
    }
    size_t pieceStart = 0;
    while (pairs != 0) {
        const size_t pair = static_cast<size_t>(__builtin_ctz(pairs));
        pairs &= pairs - 1;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + pieceStart)));
        k += pair - pieceStart;
        pieceStart = pair + 2;
    }
    if (pieceStart < 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + pieceStart)));
        k += 16 - pieceStart;
        pieceStart = 16;
    }
    i += pieceStart;
}

}  // namespace
#endif

bool containsEmptyMarker(const char* text, size_t size) {
    size_t i = 0;
#if defined(__SSE2__)
    // A "--" starts at j when the bytes at j and j + 1 are both dashes: compare the block
    // at i and the block one byte later, and count only starts before the last byte.
    const __m128i dash = _mm_set1_epi8('-');
    for (; i + 1 < size; i += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 1));
        unsigned starts = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(here, dash), _mm_cmpeq_epi8(next, dash))));
        if (size - 1 - i < 16) starts &= (1u << (size - 1 - i)) - 1;
        if (starts != 0) return true;
    }
    return false;
#else
    for (; i + 1 < size; ++i) {
        if (text[i] == '-' && text[i + 1] == '-') return true;
    }
    return false;
#endif
}

size_t copyWithoutEmptyMarkers(const char* in, size_t size, char* out) {
#if defined(__SSE2__)
    size_t i = 0;
    size_t k = 0;
    while (i < size) removeMarkersOfBlock(in, size, i, out, k);
    // The last block may have run past the text: those bytes were counted as kept.
    return k - (i - size);
#else
    return copyWithoutEmptyMarkersByteWise(in, size, out);
#endif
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

void removeEmptyMarkers(std::string& line) {
    line.resize(removeEmptyMarkersInPlace(line.data(), line.size()));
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
