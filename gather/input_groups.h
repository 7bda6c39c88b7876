// The input groups: which station files go into which group file, and the part of a merged
// line each group fills. The merge finds every group here by its role.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "gather/file_discovery.h"

// What a group's readings are, and so where they stand in a merged line.
enum class GroupRole {
    main,        // the station's own readings: the default part, which drives the merge
    channel,     // one extra temperature and humidity channel: four columns
    sensor,      // the Sensor files: the special part
    sensor1,     // the Sensor1 files: the special1 part
    allSensors,  // a gateway's file of every extra channel and sensor: the AllSensors part
};

// One input group: the name pattern of its station files and the name of its group file.
struct InputGroup {
    GroupRole role;
    int channel;  // 1 to 8 for a channel group, 0 for the others
    std::string_view namePattern;
    NameCase nameCase;
    std::string_view groupFileName;
};

// The twelve input groups in the order in which they are gathered and their parts follow
// each other in a merged line. Newer firmware writes ".csv" where the first consoles wrote
// ".CSV", and gateways spell "Allsensors" either way.
inline constexpr std::array<InputGroup, 12> kInputGroups = {{
    {GroupRole::main, 0, "2??????.CSV", NameCase::extensionEitherCase, "default.csv"},
    {GroupRole::channel, 1, "2???CH1?.CSV", NameCase::extensionEitherCase, "extraCH1.csv"},
    {GroupRole::channel, 2, "2???CH2?.CSV", NameCase::extensionEitherCase, "extraCH2.csv"},
    {GroupRole::channel, 3, "2???CH3?.CSV", NameCase::extensionEitherCase, "extraCH3.csv"},
    {GroupRole::channel, 4, "2???CH4?.CSV", NameCase::extensionEitherCase, "extraCH4.csv"},
    {GroupRole::channel, 5, "2???CH5?.CSV", NameCase::extensionEitherCase, "extraCH5.csv"},
    {GroupRole::channel, 6, "2???CH6?.CSV", NameCase::extensionEitherCase, "extraCH6.csv"},
    {GroupRole::channel, 7, "2???CH7?.CSV", NameCase::extensionEitherCase, "extraCH7.csv"},
    {GroupRole::channel, 8, "2???CH8?.CSV", NameCase::extensionEitherCase, "extraCH8.csv"},
    {GroupRole::sensor, 0, "2?????Sensor-?.CSV", NameCase::extensionEitherCase, "special.csv"},
    {GroupRole::sensor1, 0, "2?????Sensor1-?.CSV", NameCase::extensionEitherCase, "special1.csv"},
    {GroupRole::allSensors, 0, "2?????Allsensors_?.CSV", NameCase::anyCase, "allsensors.csv"},
}};

// The place of the one group of a role in the table (the first one for the channels).
constexpr size_t groupIndexOf(GroupRole role) {
    for (size_t i = 0; i < kInputGroups.size(); ++i) {
        if (kInputGroups[i].role == role) return i;
    }
    return kInputGroups.size();
}

// The group of channel n, 1 to 8.
constexpr size_t channelGroupIndex(int channel) {
    return groupIndexOf(GroupRole::channel) + static_cast<size_t>(channel - 1);
}

static_assert(kInputGroups[channelGroupIndex(8)].channel == 8, "the channels stand in order");
