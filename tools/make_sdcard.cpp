// make_sdcard: writes a folder of made-up but realistic Ecowitt SD-card CSV files of 5-minute data.
//
// The same arguments give byte-identical files on every machine: the random numbers come from
// our own generator, the curves from our own polynomial, and the numbers are printed by our own
// code, so neither the standard library's distributions nor its mathematical functions nor the
// locale can change a byte.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

constexpr std::string_view kUsage =
    "usage: make_sdcard OUTDIR [--seed N] [--days N] [--start YYYY-MM-DD] [--imperial] "
    "[--channels N] [--repeats N] [--gaps N]";

constexpr int kStepsPerDay = 288;  // one reading every 5 minutes
constexpr int kMaxChannels = 8;

struct CivilDate {
    int year = 0;
    int month = 0;
    int day = 0;
};

struct GeneratorOptions {
    std::string outdir;
    uint64_t seed = 1;
    int64_t days = 7;
    CivilDate start{2024, 1, 1};
    bool imperial = false;
    int channels = 2;
    int64_t repeats = -1;  // -1: scaled with the number of days
    int64_t gaps = -1;
};

// ---------------------------------------------------------------- calendar

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    constexpr int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kLengths[month - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t daysFromCivil(CivilDate date) {
    const int64_t y = date.year - (date.month <= 2 ? 1 : 0);
    const int64_t era = y / 400;
    const int64_t yearOfEra = y - era * 400;
    const int64_t dayOfYear =
        (153 * (date.month + (date.month > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void advanceOneDay(CivilDate& date) {
    if (++date.day > daysInMonth(date.year, date.month)) {
        date.day = 1;
        if (++date.month > 12) {
            date.month = 1;
            ++date.year;
        }
    }
}

// ---------------------------------------------------------------- random numbers

// splitmix64: small, fast and the same on every machine.
struct Rng {
    uint64_t state = 0;
};

uint64_t nextRandom(Rng& rng) {
    uint64_t z = (rng.state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// One independent stream per purpose, so that more channels or more repeats leave the
// readings of everything else unchanged.
Rng makeStream(uint64_t seed, uint64_t purpose) {
    Rng rng{seed ^ (purpose * 0xD1B54A32D192ED03ull)};
    nextRandom(rng);
    return rng;
}

// Uniform in [0, 1).
double uniform(Rng& rng) {
    return static_cast<double>(nextRandom(rng) >> 11) * 0x1.0p-53;
}

// Roughly normal with mean 0 and deviation 1: a sum of four uniforms, which needs no logarithm.
double gaussian(Rng& rng) {
    return (uniform(rng) + uniform(rng) + uniform(rng) + uniform(rng) - 2.0) * 1.7320508075688772;
}

int64_t uniformIndex(Rng& rng, int64_t count) {
    return static_cast<int64_t>(nextRandom(rng) % static_cast<uint64_t>(count));
}

// ---------------------------------------------------------------- curves

// Sine of a fraction of a whole turn, from a Taylor polynomial on a quarter turn.
double sineOfTurns(double turns) {
    double r = turns - std::floor(turns);
    if (r > 0.75) {
        r -= 1.0;
    } else if (r > 0.25) {
        r = 0.5 - r;
    }
    const double x = r * 6.283185307179586;
    const double x2 = x * x;
    return x * (1.0 + x2 * (-1.0 / 6 +
                            x2 * (1.0 / 120 + x2 * (-1.0 / 5040 + x2 * (1.0 / 362880 +
                                                                        x2 * (-1.0 / 39916800))))));
}

double cosineOfTurns(double turns) {
    return sineOfTurns(turns + 0.25);
}

double clampTo(double x, double low, double high) {
    return x < low ? low : (x > high ? high : x);
}

// Sixth root by Newton's method; stands in for the 0.16th power of the wind-chill formula.
double sixthRoot(double v) {
    double y = 1.5;
    for (int i = 0; i < 12; ++i) {
        const double y5 = y * y * y * y * y;
        y -= (y5 * y - v) / (6.0 * y5);
    }
    return y;
}

// Dew point from temperature and relative humidity: the simple linear rule, good above 50 %.
double dewPointOf(double celsius, double humidity) {
    return celsius - (100.0 - humidity) / 5.0;
}

double humidityOf(double celsius, double dewPoint) {
    return clampTo(100.0 - 5.0 * (celsius - dewPoint), 12.0, 99.0);
}

// The heat index of the Rothfusz regression, worked in Fahrenheit; below 26.7 °C it is the air
// temperature, as consoles show it.
double heatIndexOf(double celsius, double humidity) {
    if (celsius < 26.7) return celsius;
    const double t = celsius * 1.8 + 32.0;
    const double h = humidity;
    const double f = -42.379 + 2.04901523 * t + 10.14333127 * h - 0.22475541 * t * h -
                     0.00683783 * t * t - 0.05481717 * h * h + 0.00122874 * t * t * h +
                     0.00085282 * t * h * h - 0.00000199 * t * t * h * h;
    const double result = (f - 32.0) / 1.8;
    return result > celsius ? result : celsius;
}

double feelsLikeOf(double celsius, double humidity, double windMph) {
    if (celsius <= 10.0 && windMph > 3.0) {
        const double power = sixthRoot(windMph * 1.609344);
        return 13.12 + 0.6215 * celsius - 11.37 * power + 0.3965 * celsius * power;
    }
    return heatIndexOf(celsius, humidity);
}

// ---------------------------------------------------------------- the simulated station

// Each source can lose its radio link for a few readings; its columns then hold "--".
enum Source {
    kOutdoorArray,
    kWh45,
    kWn35,
    kFirstChannelSource,
    kSourceCount = kFirstChannelSource + kMaxChannels
};

// How each extra channel sits between the outdoor and the indoor air.
struct ChannelPlace {
    double outdoorShare;
    double offset;
    bool temperatureOnly;  // a freezer probe: the console shows "--" for the rest
};

constexpr ChannelPlace kChannelPlaces[kMaxChannels] = {
    {0.85, 0.6, false}, {0.12, -4.5, false}, {0.10, -1.8, false}, {0.45, 0.0, false},
    {0.70, 2.5, false}, {0.0, -39.5, true},  {0.20, 0.4, false},  {0.95, -0.3, false},
};

struct ChannelReading {
    double temperature = 0;
    double dewPoint = 0;
    double heatIndex = 0;
    double humidity = 0;
};

// One 5-minute reading of every sensor, in metric units (wind in mph, as the console logs it).
struct Reading {
    double indoorTemperature = 0, indoorHumidity = 0;
    double outdoorTemperature = 0, outdoorHumidity = 0, dewPoint = 0, feelsLike = 0;
    double wind = 0, gust = 0, windDirection = 0;
    double absPressure = 0, relPressure = 0, solar = 0, uvIndex = 0;
    int64_t hourlyRain = 0, eventRain = 0, dailyRain = 0, weeklyRain = 0, monthlyRain = 0,
            yearlyRain = 0;  // in rain-gauge tips
    ChannelReading channels[kMaxChannels];
    int64_t thunderCount = 0;
    double thunderDistance = -1;  // negative: no strike yet today
    double wh45Temperature = 0, wh45Humidity = 0, co2 = 0, wh45Pm25 = 0, wh45Pm10 = 0;
    double soilMoisture[4] = {};
    double pm25 = 0;
    double wn34[3] = {};
    double leafWetness[2] = {};
    bool lost[kSourceCount] = {};
};

struct StationState {
    Rng weatherRng, indoorRng, sensorRng, linkRng;
    Rng channelRng[kMaxChannels];
    double tipMm = 0.1;  // a tip of the rain gauge: 0.1 mm, or 0.01 in on an imperial console
    double temperatureAnomaly = 0, temperatureTrend = 0, dewAnomaly = 0;
    double pressure = 985.0, pressureTrend = 0;
    double windBase = 4.0, windDirection = 230.0, cloud = 0.5;
    bool raining = false, thunderstorm = false;
    double rainRate = 0, rainCarry = 0;
    int64_t dryStreak = 10000;
    int64_t recentTips[12] = {};
    int64_t rainTotals[6] = {};  // hourly sum, event, day, week, month, year
    double indoorDrift = 0;
    double channelDrift[kMaxChannels] = {};
    double soilTemperature = 8, pondTemperature = 8, pipeTemperature = 12;
    double co2Base = 500, pm25Base = 8, outdoorPm25 = 9;
    double soilMoisture[4] = {30, 34, 26, 38};
    double leafWetness[2] = {0, 0};
    int64_t thunderCount = 0;
    double thunderDistance = -1;
    int lostSteps[kSourceCount] = {};
};

StationState makeStationState(uint64_t seed, bool imperial) {
    StationState state;
    state.weatherRng = makeStream(seed, 1);
    state.indoorRng = makeStream(seed, 2);
    state.sensorRng = makeStream(seed, 3);
    state.linkRng = makeStream(seed, 4);
    for (int n = 0; n < kMaxChannels; ++n) state.channelRng[n] = makeStream(seed, 10 + n);
    state.tipMm = imperial ? 0.254 : 0.1;
    return state;
}

struct StepTime {
    CivilDate date;
    int minuteOfDay = 0;
    int64_t dayNumber = 0;  // days since 1970-01-01
    int dayOfYear = 0;      // 0 for 1 January
};

// Resets the rain totals whose period begins at this step: day, week (from Sunday), month, year.
void resetRainPeriods(StationState& state, const StepTime& time) {
    if (time.minuteOfDay != 0) return;
    state.rainTotals[2] = 0;
    state.thunderCount = 0;
    state.thunderDistance = -1;
    if ((time.dayNumber + 4) % 7 == 0) state.rainTotals[3] = 0;
    if (time.date.day == 1) state.rainTotals[4] = 0;
    if (time.date.day == 1 && time.date.month == 1) state.rainTotals[5] = 0;
}

void stepRain(StationState& state, const StepTime& time, int step, double summer) {
    Rng& rng = state.weatherRng;
    if (!state.raining) {
        const double lowPressure = clampTo((1006.0 - state.pressure - 33.0) / 8.0 + 0.4, 0.05, 3.0);
        if (uniform(rng) < 0.005 * lowPressure * (0.3 + state.cloud)) {
            state.raining = true;
            if (state.dryStreak >= kStepsPerDay) state.rainTotals[1] = 0;
            state.rainRate = 0.4 + 7.0 * uniform(rng) * uniform(rng) * uniform(rng) * 3.0;
            state.thunderstorm = summer > 0.6 && uniform(rng) < 0.35;
            if (state.thunderstorm) state.rainRate *= 2.0;
        }
    } else if (uniform(rng) < 0.03) {
        state.raining = false;
        state.thunderstorm = false;
    }

    int64_t tips = 0;
    if (state.raining) {
        state.rainRate = clampTo(state.rainRate * (0.85 + 0.3 * uniform(rng)), 0.2, 60.0);
        state.rainCarry += state.rainRate / 12.0;
        tips = static_cast<int64_t>(std::floor(state.rainCarry / state.tipMm));
        state.rainCarry -= tips * state.tipMm;
        state.dryStreak = 0;
    } else {
        ++state.dryStreak;
    }
    resetRainPeriods(state, time);
    int64_t& slot = state.recentTips[step % 12];
    state.rainTotals[0] += tips - slot;
    slot = tips;
    for (int i = 1; i < 6; ++i) state.rainTotals[i] += tips;
}

void stepThunder(StationState& state) {
    if (!state.thunderstorm) return;
    Rng& rng = state.sensorRng;
    const int64_t strikes = static_cast<int64_t>(std::floor(uniform(rng) * uniform(rng) * 7.0));
    if (strikes == 0) return;
    state.thunderCount += strikes;
    const double previous = state.thunderDistance < 0 ? 25.0 : state.thunderDistance;
    state.thunderDistance = clampTo(previous + 3.0 * gaussian(rng), 1.0, 40.0);
}

// Advances every sensor by one step and returns its reading.
void simulateStep(StationState& state, const StepTime& time, int step, Reading& out) {
    Rng& rng = state.weatherRng;
    const double dayFraction = time.minuteOfDay / 1440.0;
    const double seasonal = cosineOfTurns((time.dayOfYear - 200) / 365.25);  // 1 in summer
    const double summer = 0.5 + 0.5 * seasonal;

    // Slow weather: pressure systems, the cloud cover that follows them, temperature anomalies.
    state.pressureTrend =
        0.995 * state.pressureTrend + 0.004 * gaussian(rng) - 0.00002 * (state.pressure - 985.0);
    state.pressure += state.pressureTrend;
    const double cloudTarget = clampTo(0.5 + (985.0 - state.pressure) / 20.0, 0.05, 0.95);
    state.cloud =
        clampTo(state.cloud + 0.01 * (cloudTarget - state.cloud) + 0.02 * gaussian(rng), 0.0, 1.0);
    state.temperatureTrend = 0.98 * state.temperatureTrend + 0.003 * gaussian(rng);
    state.temperatureAnomaly = 0.9995 * state.temperatureAnomaly + state.temperatureTrend;
    state.dewAnomaly = 0.999 * state.dewAnomaly + 0.03 * gaussian(rng);
    stepRain(state, time, step, summer);
    if (state.raining) state.cloud = clampTo(state.cloud + 0.05, 0.0, 1.0);

    // Outdoor air: a seasonal mean, a daily swing damped by clouds, the anomaly.
    const double swing = (3.0 + 3.5 * summer) * (1.0 - 0.6 * state.cloud);
    const double outdoor = 9.5 + 9.5 * seasonal + state.temperatureAnomaly +
                           swing * cosineOfTurns(dayFraction - 15.0 / 24.0) -
                           (state.raining ? 1.5 : 0.0) + 0.05 * gaussian(rng);
    // Moist air follows the warmth only in part, which keeps summer dew points believable.
    const double dewTarget = 5.0 + 7.5 * seasonal + 0.5 * state.temperatureAnomaly +
                             state.dewAnomaly + (state.raining ? 3.5 : 0.0);
    out.outdoorTemperature = outdoor;
    out.outdoorHumidity = humidityOf(outdoor, dewTarget < outdoor ? dewTarget : outdoor);
    out.dewPoint = dewPointOf(outdoor, out.outdoorHumidity);

    // Wind: a slowly changing base, stronger in the afternoon and under low pressure.
    const double windTarget = clampTo(3.0 + (990.0 - state.pressure) / 4.0, 0.5, 14.0);
    state.windBase =
        clampTo(0.995 * state.windBase + 0.005 * windTarget + 0.12 * gaussian(rng), 0.0, 40.0);
    const double wind = state.windBase * (1.0 + 0.4 * cosineOfTurns(dayFraction - 14.0 / 24.0)) +
                        0.7 * gaussian(rng);
    out.wind = wind < 0.3 ? 0.0 : wind;
    out.gust = out.wind * (1.15 + 0.35 * uniform(rng)) + 1.2 * uniform(rng);
    state.windDirection += 6.0 * gaussian(rng) + 0.002 * (240.0 - state.windDirection);
    state.windDirection -= 360.0 * std::floor(state.windDirection / 360.0);
    out.windDirection = state.windDirection;
    out.feelsLike = feelsLikeOf(outdoor, out.outdoorHumidity, out.wind);

    // The console adds a fixed offset for the station's height to get the sea-level pressure.
    out.absPressure = state.pressure + 0.6 * cosineOfTurns(2.0 * dayFraction - 10.0 / 24.0);
    out.relPressure = out.absPressure + 33.2;

    // Sunshine between sunrise and sunset, with longer days in summer.
    const double dayLength = 12.0 + 4.0 * seasonal;
    const double sinceSunrise = dayFraction * 24.0 - (12.5 - dayLength / 2.0);
    double solar = 0.0;
    if (sinceSunrise > 0.0 && sinceSunrise < dayLength) {
        const double height = sineOfTurns(sinceSunrise / dayLength / 2.0);
        solar = (350.0 + 550.0 * summer) * height * std::sqrt(height) * (1.0 - 0.75 * state.cloud) *
                (0.92 + 0.08 * uniform(rng)) * (state.raining ? 0.3 : 1.0);
    }
    out.solar = solar;
    out.uvIndex = solar * (0.4 + 0.6 * summer) / 100.0;

    out.hourlyRain = state.rainTotals[0];
    out.eventRain = state.rainTotals[1];
    out.dailyRain = state.rainTotals[2];
    out.weeklyRain = state.rainTotals[3];
    out.monthlyRain = state.rainTotals[4];
    out.yearlyRain = state.rainTotals[5];

    // Indoors: heated to about 21 °C, a little warmer in the evening, following summer heat.
    Rng& home = state.indoorRng;
    state.indoorDrift = 0.99 * state.indoorDrift + 0.02 * gaussian(home);
    const double indoor = 21.0 + 0.8 * cosineOfTurns(dayFraction - 19.0 / 24.0) +
                          0.12 * state.temperatureAnomaly + 2.0 * summer + state.indoorDrift;
    out.indoorTemperature = indoor;
    out.indoorHumidity =
        clampTo(44.0 + 0.8 * (out.dewPoint - 5.0) + 4.0 * state.indoorDrift, 28.0, 68.0);
    const double indoorDew = dewPointOf(indoor, out.indoorHumidity);

    for (int n = 0; n < kMaxChannels; ++n) {
        const ChannelPlace& place = kChannelPlaces[n];
        state.channelDrift[n] = 0.98 * state.channelDrift[n] + 0.03 * gaussian(state.channelRng[n]);
        ChannelReading& channel = out.channels[n];
        channel.temperature = place.outdoorShare * outdoor + (1.0 - place.outdoorShare) * indoor +
                              place.offset + state.channelDrift[n];
        const double dew =
            place.outdoorShare * out.dewPoint + (1.0 - place.outdoorShare) * indoorDew;
        channel.humidity = humidityOf(channel.temperature, dew);
        channel.dewPoint = dewPointOf(channel.temperature, channel.humidity);
        channel.heatIndex = heatIndexOf(channel.temperature, channel.humidity);
    }

    // The extra sensors of the Sensor and Sensor1 files.
    Rng& sensor = state.sensorRng;
    stepThunder(state);
    out.thunderCount = state.thunderCount;
    out.thunderDistance = state.thunderDistance;
    const double occupied = time.minuteOfDay >= 7 * 60 && time.minuteOfDay < 23 * 60 ? 1.0 : 0.0;
    state.co2Base = clampTo(
        state.co2Base + 0.03 * (420.0 + 450.0 * occupied - state.co2Base) + 4.0 * gaussian(sensor),
        400.0, 2500.0);
    state.pm25Base = clampTo(
        state.pm25Base + 0.01 * (7.0 - state.pm25Base) + 0.25 * gaussian(sensor), 0.5, 150.0);
    state.outdoorPm25 =
        clampTo(state.outdoorPm25 + 0.01 * (10.0 + 6.0 * (1.0 - summer) - state.outdoorPm25) +
                    0.3 * gaussian(sensor) - (state.raining ? 0.1 : 0.0),
                0.5, 300.0);
    out.wh45Temperature = indoor + 0.4;
    out.wh45Humidity = out.indoorHumidity + 2.0;
    out.co2 = state.co2Base;
    out.wh45Pm25 = state.pm25Base;
    out.wh45Pm10 = state.pm25Base * 1.3 + 0.4 * uniform(sensor);
    out.pm25 = state.outdoorPm25;

    // Soil takes up the rain at once and dries slowly in sun and warmth; deeper probes react less.
    const double rainMm = static_cast<double>(state.recentTips[step % 12]) * state.tipMm;
    const double drying = 0.0004 + 0.00003 * solar + 0.00004 * clampTo(outdoor, 0.0, 35.0);
    for (int i = 0; i < 4; ++i) {
        const double depth = 1.0 + i;
        state.soilMoisture[i] =
            clampTo(state.soilMoisture[i] + rainMm * 1.2 / depth - drying / depth, 8.0, 62.0);
        out.soilMoisture[i] = state.soilMoisture[i];
    }
    if (step == 0) {
        // Start the slow probes where they would have settled.
        state.soilTemperature = outdoor;
        state.pondTemperature = outdoor + 2.0;
        state.pipeTemperature = indoor - 6.0;
    }
    state.soilTemperature += (outdoor - state.soilTemperature) / 600.0;
    state.pondTemperature += (outdoor + 2.0 - state.pondTemperature) / 1500.0;
    state.pipeTemperature += (indoor - 6.0 - state.pipeTemperature) / 300.0;
    out.wn34[0] = state.soilTemperature;
    out.wn34[1] = state.pondTemperature;
    out.wn34[2] = state.pipeTemperature + 0.05 * gaussian(sensor);

    // Leaves get wet in rain and in dew, and dry in sun and wind.
    for (int i = 0; i < 2; ++i) {
        double& wet = state.leafWetness[i];
        if (state.raining) {
            wet += 25.0;
        } else if (out.outdoorHumidity > 90.0) {
            wet += 1.5;
        } else {
            wet -= 0.6 + 0.01 * solar * (1.0 - 0.4 * i) + 0.1 * out.wind;
        }
        wet = clampTo(wet, 0.0, 99.0);
        out.leafWetness[i] = wet;
    }

    // Radio links drop out now and then for a few readings.
    for (int source = 0; source < kSourceCount; ++source) {
        if (state.lostSteps[source] > 0) {
            --state.lostSteps[source];
        } else if (uniform(state.linkRng) < 1.0 / 1500.0) {
            state.lostSteps[source] = 1 + static_cast<int>(uniformIndex(state.linkRng, 4));
        }
        out.lost[source] = state.lostSteps[source] > 0;
    }
}

// ---------------------------------------------------------------- text

// Writes into a line under construction; a line is always far shorter than the room left.
struct LineCursor {
    char* at;
};

void putText(LineCursor& line, std::string_view text) {
    std::memcpy(line.at, text.data(), text.size());
    line.at += text.size();
}

void putUnsigned(LineCursor& line, uint64_t value) {
    char digits[20];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) *line.at++ = digits[--count];
}

// Writes a whole number of hundredths or tenths with the decimal point put in place.
void putScaled(LineCursor& line, int64_t scaled, int decimals) {
    if (scaled < 0) {
        *line.at++ = '-';
        scaled = -scaled;
    }
    const int64_t unit = decimals == 2 ? 100 : (decimals == 1 ? 10 : 1);
    putUnsigned(line, static_cast<uint64_t>(scaled / unit));
    if (decimals == 0) return;
    *line.at++ = '.';
    int64_t fraction = scaled % unit;
    if (decimals == 2) {
        *line.at++ = static_cast<char>('0' + fraction / 10);
        fraction %= 10;
    }
    *line.at++ = static_cast<char>('0' + fraction);
}

// Writes ",x" with the given decimals, rounded half up, never as "-0.0".
void putNumber(LineCursor& line, double value, int decimals) {
    const double scale = decimals == 2 ? 100.0 : (decimals == 1 ? 10.0 : 1.0);
    *line.at++ = ',';
    putScaled(line, static_cast<int64_t>(std::floor(value * scale + 0.5)), decimals);
}

void putMissing(LineCursor& line) {
    putText(line, ",--");
}

void putReading(LineCursor& line, bool present, double value, int decimals) {
    if (present) {
        putNumber(line, value, decimals);
    } else {
        putMissing(line);
    }
}

void putTwoDigits(LineCursor& line, int value) {
    *line.at++ = static_cast<char>('0' + value / 10);
    *line.at++ = static_cast<char>('0' + value % 10);
}

// "YYYY/MM/DD HH:MM"
void putTime(LineCursor& line, const StepTime& time) {
    putUnsigned(line, static_cast<uint64_t>(time.date.year));
    *line.at++ = '/';
    putTwoDigits(line, time.date.month);
    *line.at++ = '/';
    putTwoDigits(line, time.date.day);
    *line.at++ = ' ';
    putTwoDigits(line, time.minuteOfDay / 60);
    *line.at++ = ':';
    putTwoDigits(line, time.minuteOfDay % 60);
}

void putLineEnd(LineCursor& line) {
    putText(line, "\r\n");
}

// ---------------------------------------------------------------- headers

struct MainColumn {
    std::string_view name;
    std::string_view metricUnit;
    std::string_view imperialUnit;
};

constexpr std::string_view kCelsius = "(\xE2\x84\x83)";     // ℃
constexpr std::string_view kFahrenheit = "(\xE2\x84\x89)";  // ℉

constexpr MainColumn kMainColumns[] = {
    {"Time", "", ""},
    {"Indoor Temperature", kCelsius, kFahrenheit},
    {"Indoor Humidity", "(%)", "(%)"},
    {"Outdoor Temperature", kCelsius, kFahrenheit},
    {"Outdoor Humidity", "(%)", "(%)"},
    {"Dew Point", kCelsius, kFahrenheit},
    {"Feels Like", kCelsius, kFahrenheit},
    {"Wind", "(mph)", "(mph)"},
    {"Gust", "(mph)", "(mph)"},
    {"Wind Direction", "(deg)", "(deg)"},
    {"ABS Pressure", "(hPa)", "(inHg)"},
    {"REL Pressure", "(hPa)", "(inHg)"},
    {"Solar Rad", "(w/m2)", "(w/m2)"},
    {"UV-Index", "", ""},
    {"Hourly Rain", "(mm)", "(in)"},
    {"Event Rain", "(mm)", "(in)"},
    {"Daily Rain", "(mm)", "(in)"},
    {"Weekly Rain", "(mm)", "(in)"},
    {"Monthly Rain", "(mm)", "(in)"},
    {"Yearly Rain", "(mm)", "(in)"},
};

// A label with "#" where the temperature unit goes.
constexpr std::string_view kChannelLabels[] = {"Time", "Temperature#", "Dew point#", "HeatIndex#",
                                               "Humidity(%)"};

constexpr std::string_view kSensorLabels[] = {
    "Time",
    "Thunder count",
    "Thunder distance",
    "WH45 Temperature#",
    "WH45 Humidity(%)",
    "WH45 CO2(ppm)",
    "WH45 Pm2.5(ug/m3)",
    "WH45 Pm10(ug/m3)",
    "SoilMoistureCH1(%)",
    "SoilMoistureCH2(%)",
    "SoilMoistureCH3(%)",
    "SoilMoistureCH4(%)",
    "SoilMoistureCH5(%)",
    "SoilMoistureCH6(%)",
    "SoilMoistureCH7(%)",
    "SoilMoistureCH8(%)",
    "WaterCH1",
    "WaterCH2",
    "WaterCH3",
    "WaterCH4",
    "Pm2.5CH1(ug/m3)",
    "Pm2.5CH2(ug/m3)",
    "Pm2.5CH3(ug/m3)",
    "Pm2.5CH4(ug/m3)",
    "WN34CH1#",
    "WN34CH2#",
    "WN34CH3#",
    "WN34CH4#",
    "WN34CH5#",
    "WN34CH6#",
    "WN34CH7#",
    "WN34CH8#",
};

std::string mainHeader(bool imperial) {
    std::string header;
    for (const MainColumn& column : kMainColumns) {
        if (!header.empty()) header += ',';
        header += column.name;
        header += imperial ? column.imperialUnit : column.metricUnit;
    }
    return header + "\r\n";
}

// Joins labels with commas, putting the temperature unit in place of each "#".
template <size_t N>
std::string labelHeader(const std::string_view (&labels)[N], bool imperial) {
    std::string header;
    for (std::string_view label : labels) {
        if (!header.empty()) header += ',';
        if (!label.empty() && label.back() == '#') {
            header += label.substr(0, label.size() - 1);
            header += imperial ? kFahrenheit : kCelsius;
        } else {
            header += label;
        }
    }
    return header + "\r\n";
}

std::string sensor1Header() {
    std::string header = "Time";
    for (int n = 1; n <= 8; ++n) header += ",WN35CH" + std::to_string(n) + "hum(%)";
    return header + "\r\n";
}

// ---------------------------------------------------------------- output files

constexpr size_t kBufferSize = 1 << 20;
constexpr size_t kRoomForLines = 8192;  // more than two of the longest lines

// One file kind of the card: main, channel 1..8, Sensor or Sensor1.
struct CardFile {
    std::string header;
    std::string path;
    FILE* file = nullptr;
    int64_t periodKey = -1;  // the month or year the open file holds
    std::unique_ptr<char[]> buffer;
    size_t used = 0;
};

[[noreturn]] void cannotWrite(const std::string& path) {
    std::fputs(("Cannot write file " + path + "!\n").c_str(), stdout);
    std::exit(5);
}

void flushCardFile(CardFile& card) {
    if (card.used > 0 && std::fwrite(card.buffer.get(), 1, card.used, card.file) != card.used) {
        cannotWrite(card.path);
    }
    card.used = 0;
}

void closeCardFile(CardFile& card) {
    if (card.file == nullptr) return;
    flushCardFile(card);
    if (std::fclose(card.file) != 0) cannotWrite(card.path);
    card.file = nullptr;
}

// Makes sure the file of this period is the open one, starting it with its header line, and
// returns a cursor with room for a few lines.
LineCursor lineCursorFor(CardFile& card, int64_t periodKey, const std::string& path) {
    if (card.periodKey != periodKey) {
        closeCardFile(card);
        card.path = path;
        card.file = std::fopen(path.c_str(), "wb");
        if (card.file == nullptr) cannotWrite(path);
        card.periodKey = periodKey;
        std::memcpy(card.buffer.get(), card.header.data(), card.header.size());
        card.used = card.header.size();
    }
    if (card.used + kRoomForLines > kBufferSize) flushCardFile(card);
    return LineCursor{card.buffer.get() + card.used};
}

void finishLine(CardFile& card, const LineCursor& line) {
    card.used = static_cast<size_t>(line.at - card.buffer.get());
}

CardFile makeCardFile(std::string header) {
    CardFile card;
    card.header = std::move(header);
    card.buffer = std::make_unique<char[]>(kBufferSize);
    return card;
}

// ---------------------------------------------------------------- lines

struct Units {
    bool imperial = false;
};

double temperatureIn(const Units& units, double celsius) {
    return units.imperial ? celsius * 1.8 + 32.0 : celsius;
}

void putTemperature(LineCursor& line, const Units& units, bool present, double celsius) {
    putReading(line, present, temperatureIn(units, celsius), 1);
}

void putMainValues(LineCursor& line, const Units& units, const Reading& r) {
    const bool outdoor = !r.lost[kOutdoorArray];
    putTemperature(line, units, true, r.indoorTemperature);
    putNumber(line, r.indoorHumidity, 0);
    putTemperature(line, units, outdoor, r.outdoorTemperature);
    putReading(line, outdoor, r.outdoorHumidity, 0);
    putTemperature(line, units, outdoor, r.dewPoint);
    putTemperature(line, units, outdoor, r.feelsLike);
    putReading(line, outdoor, r.wind, 1);
    putReading(line, outdoor, r.gust, 1);
    if (outdoor) {
        // Rounding 359.6 up must give 0, not 360.
        const int64_t degrees = static_cast<int64_t>(std::floor(r.windDirection + 0.5)) % 360;
        *line.at++ = ',';
        putUnsigned(line, static_cast<uint64_t>(degrees));
    } else {
        putMissing(line);
    }
    const double pressureScale = units.imperial ? 1.0 / 33.8639 : 1.0;
    const int pressureDecimals = units.imperial ? 2 : 1;
    putNumber(line, r.absPressure * pressureScale, pressureDecimals);
    putNumber(line, r.relPressure * pressureScale, pressureDecimals);
    putReading(line, outdoor, r.solar, 2);
    putReading(line, outdoor, r.uvIndex, 0);
    const int rainDecimals = units.imperial ? 2 : 1;
    for (int64_t tips :
         {r.hourlyRain, r.eventRain, r.dailyRain, r.weeklyRain, r.monthlyRain, r.yearlyRain}) {
        *line.at++ = ',';
        putScaled(line, tips, rainDecimals);
    }
}

void putChannelValues(LineCursor& line, const Units& units, const Reading& r, int n) {
    const ChannelReading& channel = r.channels[n];
    const bool present = !r.lost[kFirstChannelSource + n];
    const bool full = present && !kChannelPlaces[n].temperatureOnly;
    putTemperature(line, units, present, channel.temperature);
    putTemperature(line, units, full, channel.dewPoint);
    putTemperature(line, units, full, channel.heatIndex);
    putReading(line, full, channel.humidity, 0);
}

// Sensors on the card: thunder, WH45, soil moisture 1-4, water 1, PM2.5 1, WN34 1-3; the
// console writes "--" throughout for every other column.
void putSensorValues(LineCursor& line, const Units& units, const Reading& r) {
    *line.at++ = ',';
    putUnsigned(line, static_cast<uint64_t>(r.thunderCount));
    const double distanceScale = units.imperial ? 1.0 / 1.609344 : 1.0;
    putReading(line, r.thunderDistance >= 0, r.thunderDistance * distanceScale, 0);
    const bool wh45 = !r.lost[kWh45];
    putTemperature(line, units, wh45, r.wh45Temperature);
    putReading(line, wh45, r.wh45Humidity, 0);
    putReading(line, wh45, r.co2, 0);
    putReading(line, wh45, r.wh45Pm25, 1);
    putReading(line, wh45, r.wh45Pm10, 1);
    for (double moisture : r.soilMoisture) putNumber(line, moisture, 0);
    putText(line, ",--,--,--,--,Normal,--,--,--");
    putNumber(line, r.pm25, 1);
    putText(line, ",--,--,--");
    for (double celsius : r.wn34) putTemperature(line, units, true, celsius);
    putText(line, ",--,--,--,--,--");
}

void putSensor1Values(LineCursor& line, const Reading& r) {
    const bool wn35 = !r.lost[kWn35];
    for (double wetness : r.leafWetness) putReading(line, wn35, wetness, 0);
    putText(line, ",--,--,--,--,--,--");
}

// ---------------------------------------------------------------- repeats and gaps

// Which file kinds get a repeated time or a missing time at each step, one bit per kind.
struct Disturbances {
    std::vector<uint16_t> repeatAt;
    std::vector<uint16_t> gapAt;
};

bool nearMark(const std::vector<uint16_t>& marks, int64_t step, uint16_t bit) {
    for (int64_t s = step - 1; s <= step + 1; ++s) {
        if (s >= 0 && s < static_cast<int64_t>(marks.size()) && (marks[s] & bit) != 0) return true;
    }
    return false;
}

// Spreads the repeats round-robin over all kinds (main first) and the gaps over the side kinds.
// A repeat at step s writes an extra line with the time of step s-1 just before the line of
// step s; no gap lies next to a repeat of the same kind, so the line before is always there.
Disturbances planDisturbances(uint64_t seed, int64_t steps, int kindCount, int64_t repeats,
                              int64_t gaps) {
    Rng rng = makeStream(seed, 5);
    Disturbances plan{std::vector<uint16_t>(steps, 0), std::vector<uint16_t>(steps, 0)};
    for (int64_t i = 0; i < repeats; ++i) {
        const uint16_t bit = static_cast<uint16_t>(1u << (i % kindCount));
        int64_t step;
        do {
            step = 1 + uniformIndex(rng, steps - 1);
        } while (nearMark(plan.repeatAt, step, bit));
        plan.repeatAt[step] |= bit;
    }
    const int sideKinds = kindCount - 1;
    for (int64_t i = 0; i < gaps; ++i) {
        const uint16_t bit = static_cast<uint16_t>(1u << (1 + i % sideKinds));
        int64_t step;
        do {
            step = uniformIndex(rng, steps);
        } while ((plan.gapAt[step] & bit) != 0 || nearMark(plan.repeatAt, step, bit));
        plan.gapAt[step] |= bit;
    }
    return plan;
}

// ---------------------------------------------------------------- the card

std::string twoDigits(int value) {
    return std::string{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

void writeCard(const GeneratorOptions& options) {
    const Units units{options.imperial};
    const int64_t steps = options.days * kStepsPerDay;
    // Kinds: 0 main, 1..channels, then Sensor and Sensor1.
    const int kindCount = options.channels + 3;
    const int sensorKind = options.channels + 1;
    const int sensor1Kind = options.channels + 2;

    std::vector<CardFile> cards;
    cards.push_back(makeCardFile(mainHeader(options.imperial)));
    for (int n = 0; n < options.channels; ++n) {
        cards.push_back(makeCardFile(labelHeader(kChannelLabels, options.imperial)));
    }
    cards.push_back(makeCardFile(labelHeader(kSensorLabels, options.imperial)));
    cards.push_back(makeCardFile(sensor1Header()));

    const Disturbances plan =
        planDisturbances(options.seed, steps, kindCount, options.repeats, options.gaps);
    StationState state = makeStationState(options.seed, options.imperial);
    const std::string dir = options.outdir + "/";

    StepTime time;
    time.date = options.start;
    time.dayNumber = daysFromCivil(options.start);
    time.dayOfYear = static_cast<int>(time.dayNumber - daysFromCivil({options.start.year, 1, 1}));
    StepTime previous = time;
    Reading reading;
    std::string monthName, yearName;

    for (int64_t step = 0; step < steps; ++step) {
        simulateStep(state, time, static_cast<int>(step), reading);
        const int64_t monthKey = time.date.year * 100L + time.date.month;
        if (time.minuteOfDay == 0 || step == 0) {
            yearName = std::to_string(time.date.year);
            monthName = yearName + twoDigits(time.date.month);
        }

        for (int kind = 0; kind < kindCount; ++kind) {
            const uint16_t bit = static_cast<uint16_t>(1u << kind);
            if ((plan.gapAt[step] & bit) != 0) continue;
            CardFile& card = cards[kind];
            const bool yearly = kind >= 1 && kind <= options.channels;
            const int64_t key = yearly ? time.date.year : monthKey;
            std::string path;
            if (card.periodKey != key) {
                if (kind == 0) {
                    path = dir + monthName + "A.CSV";
                } else if (yearly) {
                    path = dir + yearName + "CH" + std::to_string(kind) + "A.CSV";
                } else {
                    path =
                        dir + monthName + (kind == sensorKind ? "Sensor-A.CSV" : "Sensor1-A.CSV");
                }
            }
            // The repeated line goes before rotation, into the file of the earlier time.
            const int lines = (plan.repeatAt[step] & bit) != 0 ? 2 : 1;
            for (int i = 0; i < lines; ++i) {
                const bool repeated = i == 0 && lines == 2;
                LineCursor line = repeated ? lineCursorFor(card, card.periodKey, card.path)
                                           : lineCursorFor(card, key, path);
                putTime(line, repeated ? previous : time);
                if (kind == 0) {
                    putMainValues(line, units, reading);
                } else if (kind == sensorKind) {
                    putSensorValues(line, units, reading);
                } else if (kind == sensor1Kind) {
                    putSensor1Values(line, reading);
                } else {
                    putChannelValues(line, units, reading, kind - 1);
                }
                putLineEnd(line);
                finishLine(card, line);
            }
        }

        previous = time;
        time.minuteOfDay += 5;
        if (time.minuteOfDay == 1440) {
            time.minuteOfDay = 0;
            ++time.dayNumber;
            advanceOneDay(time.date);
            time.dayOfYear = time.date.month == 1 && time.date.day == 1 ? 0 : time.dayOfYear + 1;
        }
    }
    for (CardFile& card : cards) closeCardFile(card);
}

// ---------------------------------------------------------------- command line

[[noreturn]] void usageExit() {
    std::fputs((std::string(kUsage) + "\n").c_str(), stdout);
    std::exit(1);
}

bool parseWhole(std::string_view text, int64_t low, int64_t high, int64_t& value) {
    if (text.empty() || text.size() > 18) return false;
    int64_t result = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        result = result * 10 + (c - '0');
    }
    if (result < low || result > high) return false;
    value = result;
    return true;
}

bool parseDate(std::string_view text, CivilDate& date) {
    int64_t year, month, day;
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    if (!parseWhole(text.substr(0, 4), 2000, 2999, year) ||
        !parseWhole(text.substr(5, 2), 1, 12, month) ||
        !parseWhole(text.substr(8, 2), 1, 31, day)) {
        return false;
    }
    if (day > daysInMonth(static_cast<int>(year), static_cast<int>(month))) return false;
    date = {static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)};
    return true;
}

GeneratorOptions parseOptions(int argc, char** argv) {
    GeneratorOptions options;
    if (argc < 2 || argv[1][0] == '-') usageExit();
    options.outdir = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string_view flag = argv[i];
        if (flag == "--imperial") {
            options.imperial = true;
            continue;
        }
        if (i + 1 >= argc) usageExit();
        const std::string_view value = argv[++i];
        int64_t number = 0;
        bool ok = true;
        if (flag == "--seed") {
            ok = parseWhole(value, 0, 999999999999999999, number);
            options.seed = static_cast<uint64_t>(number);
        } else if (flag == "--days") {
            ok = parseWhole(value, 1, 36500, options.days);
        } else if (flag == "--start") {
            ok = parseDate(value, options.start);
        } else if (flag == "--channels") {
            ok = parseWhole(value, 0, kMaxChannels, number);
            options.channels = static_cast<int>(number);
        } else if (flag == "--repeats") {
            ok = parseWhole(value, 0, 999999999, options.repeats);
        } else if (flag == "--gaps") {
            ok = parseWhole(value, 0, 999999999, options.gaps);
        } else {
            ok = false;
        }
        if (!ok) usageExit();
    }

    // File names must begin with "2": the last day has to fall before the year 3000.
    if (daysFromCivil(options.start) + options.days > daysFromCivil({3000, 1, 1})) usageExit();
    const int64_t steps = options.days * kStepsPerDay;
    const int64_t scaled = 4 + options.days / 30;
    if (options.repeats < 0) options.repeats = scaled;
    if (options.gaps < 0) options.gaps = scaled;
    // Leave most lines undisturbed, so that placing them never runs out of room.
    if (options.repeats > steps / 4 || options.gaps > steps / 4) usageExit();
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    const GeneratorOptions options = parseOptions(argc, argv);
    std::error_code error;
    std::filesystem::create_directories(options.outdir, error);
    if (error) cannotWrite(options.outdir);
    writeCard(options);
    return 0;
}
