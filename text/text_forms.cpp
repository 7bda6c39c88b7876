// Replace all and the text forms of written lines.
#include "text/text_forms.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "io/byte_blocks.h"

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

// The length of the older empty marker "--.-" or "---.-" when it is the whole field that
// starts at in[at], else 0. Some consoles and gateways write these for a missing reading.
size_t olderMarkerAt(const char* in, size_t at, size_t size) {
    if (at > 0 && in[at - 1] != ',') return 0;
    for (std::string_view marker : {std::string_view("--.-"), std::string_view("---.-")}) {
        const size_t end = at + marker.size();
        if (end <= size && std::string_view(in + at, marker.size()) == marker &&
            (end == size || in[end] == ',')) {
            return marker.size();
        }
    }
    return 0;
}

// One step of the empty-marker rule at in[i]: a field that is an older marker goes whole, a
// "-" followed by a "-" goes with it, any other byte is copied to out[k].
inline void removeMarkerAt(const char* in, size_t size, size_t& i, char* out, size_t& k) {
    if (in[i] != '-') {
        out[k++] = in[i++];
    } else if (const size_t older = olderMarkerAt(in, i, size); older > 0) {
        i += older;
    } else if (i + 1 < size && in[i + 1] == '-') {
        i += 2;
    } else {
        out[k++] = in[i++];
    }
}

// The empty-marker rule one byte at a time.
size_t copyWithoutEmptyMarkersByteWise(const char* in, size_t size, char* out) {
    size_t k = 0;
    for (size_t i = 0; i < size;) removeMarkerAt(in, size, i, out, k);
    return k;
}

// The empty-marker rule and the Excel form work on 16-byte blocks: a byte loop makes a
// -wswin -csv -empty run 20 % slower (PERFORMANCE.md).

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
    const ByteBlock block = loadBlock(in + i);
    uint32_t pairs = bytesEqual(block, '-') & bytesEqual(loadBlock(in + i + 1), '-');
    // A third dash makes a run; a "--" followed by "." may begin the older marker "--.-".
    uint32_t runs = pairs & bytesEqualEither(loadBlock(in + i + 2), '-', '.');
    if (size - i < 18) {
        const uint32_t inText = (1u << (size - i)) - 1;
        pairs &= inText >> 1;
        runs &= inText >> 2;
    }
    if (pairs == 0) {
        storeBlock(out + k, block);
        i += kBlockBytes;
        k += kBlockBytes;
        return;
    }
    if (runs != 0) {
        const size_t blockEnd = std::min(i + kBlockBytes, size);
        while (i < blockEnd) {
            removeMarkerAt(in, size, i, out, k);
        }
        return;
    }
    size_t pieceStart = 0;
    while (pairs != 0) {
        const size_t pair = firstSetBit(pairs);
        pairs &= pairs - 1;
        storeBlock(out + k, loadBlock(in + i + pieceStart));
        k += pair - pieceStart;
        pieceStart = pair + 2;
    }
    if (pieceStart < kBlockBytes) {
        storeBlock(out + k, loadBlock(in + i + pieceStart));
        k += kBlockBytes - pieceStart;
        pieceStart = kBlockBytes;
    }
    i += pieceStart;
}

}  // namespace

size_t removeEmptyMarkersInPlace(char* text, size_t size) {
    return copyWithoutEmptyMarkersByteWise(text, size, text);
}

bool containsEmptyMarker(const char* text, size_t size) {
    // A "--" starts at j when the bytes at j and j + 1 are both dashes: compare the block
    // at i and the block one byte later, and count only starts before the last byte.
    for (size_t i = 0; i + 1 < size; i += kBlockBytes) {
        uint32_t starts =
            bytesEqual(loadBlock(text + i), '-') & bytesEqual(loadBlock(text + i + 1), '-');
        if (size - 1 - i < kBlockBytes) starts &= (1u << (size - 1 - i)) - 1;
        if (starts != 0) return true;
    }
    return false;
}

size_t copyWithoutEmptyMarkers(const char* in, size_t size, char* out) {
    size_t i = 0;
    size_t k = 0;
    while (i < size) removeMarkersOfBlock(in, size, i, out, k);
    // The last block may have run past the text: those bytes were counted as kept.
    return k - (i - size);
}

void copyExcelForm(const char* in, size_t size, char* out) {
    // Both replacements are of single bytes, so one pass does them in their order: a ","
    // that has become ";" is never turned back, and a "." becomes the new ",".
    size_t i = 0;
    for (; i + kBlockBytes <= size; i += kBlockBytes) {
        storeBlock(out + i, replaceBytes(replaceBytes(loadBlock(in + i), ',', ';'), '.', ','));
    }
    for (; i < size; ++i) {
        const char c = in[i];
        out[i] = c == ',' ? ';' : c == '.' ? ',' : c;
    }
}

size_t replaceOlderMarkers(char* text, size_t size) {
    size_t k = 0;
    for (size_t i = 0; i < size;) {
        const size_t older = text[i] == '-' ? olderMarkerAt(text, i, size) : 0;
        if (older > 0) {
            text[k++] = '-';
            text[k++] = '-';
            i += older;
        } else {
            text[k++] = text[i++];
        }
    }
    return k;
}

void removeEmptyMarkers(std::string& line) {
    line.resize(removeEmptyMarkersInPlace(line.data(), line.size()));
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
