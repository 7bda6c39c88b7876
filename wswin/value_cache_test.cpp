// Tests that a remembered WSWin value is always the value that converting gives.
#include "wswin/value_cache.h"

#include <gtest/gtest.h>

#include "testing/test_random.h"

namespace {

TEST(WswinValueCache, GivesWhatConvertingGives) {
    // Many texts per unit, so that entries are filled, hit and replaced by others that
    // fall into the same place; long texts and long results bypass the table.
    TestRandom random{7};
    const std::string_view pieces[] = {"1", "2", "9", "0", ".", "-", "--", "e", "5", " ", "x"};
    for (bool empty : {false, true}) {
        WswinValueCache cache;
        char cached[kMaxWswinValueText];
        std::string direct;
        for (int round = 0; round < 200000; ++round) {
            const WswinUnit unit = static_cast<WswinUnit>(
                random.next() % (static_cast<size_t>(WswinUnit::footCandles) + 1));
            std::string text;
            const unsigned length = random.next() % 3 == 0 ? random.next() % 30 : random.next() % 6;
            for (unsigned p = 0; p < length; ++p) text += pieces[random.next() % std::size(pieces)];
            direct.clear();
            appendWswinValue(unit, text, empty, direct);
            // The table may read past the text: random bytes there must not matter.
            std::string padded = text;
            for (size_t p = 0; p < kReadablePast; ++p) {
                padded += static_cast<char>(random.next());
            }
            const char* end = writeCachedWswinValue(
                cache, unit, std::string_view(padded.data(), text.size()), empty, cached);
            ASSERT_EQ(std::string_view(cached, static_cast<size_t>(end - cached)), direct)
                << "unit " << static_cast<int>(unit) << " text '" << text << "'";
        }
    }
}

TEST(WswinValueCache, SameTextUnderAnotherUnitIsNotConfused) {
    WswinValueCache cache;
    char out[3 * kMaxWswinValueText];
    const std::string_view text = std::string_view("68.............").substr(0, 2);  // padded
    char* end = writeCachedWswinValue(cache, WswinUnit::fahrenheit, text, false, out);
    *end++ = ';';
    end = writeCachedWswinValue(cache, WswinUnit::milesPerHour, text, false, end);
    *end++ = ';';
    end = writeCachedWswinValue(cache, WswinUnit::fahrenheit, text, false, end);
    EXPECT_EQ(std::string_view(out, static_cast<size_t>(end - out)), "20,0;109,4;20,0");
}

TEST(WswinValueCache, FieldBeyondTheEndOfAShortLine) {
    // Such a field is an empty view without an address; it is remembered and found again
    // like any empty text.
    WswinValueCache cache;
    char out[2 * kMaxWswinValueText];
    char* end = writeCachedWswinValue(cache, WswinUnit::fahrenheit, std::string_view(), false, out);
    end = writeCachedWswinValue(cache, WswinUnit::fahrenheit, std::string_view(), false, end);
    EXPECT_EQ(std::string_view(out, static_cast<size_t>(end - out)), "----");
}

}  // namespace
