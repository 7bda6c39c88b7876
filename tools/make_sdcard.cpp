// make_sdcard: writes a folder of made-up but realistic Ecowitt SD-card CSV files of 5-minute data.
//
// The same arguments give byte-identical files on every machine: the random numbers come from
// our own generator, the curves from our own polynomial, and the numbers are printed by our own
// code, so neither the standard library's distributions nor its mathematical functions nor the
// locale can change a byte.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

constexpr std::string_view kUsage =
    "usage: make_sdcard OUTDIR [--seed N] [--days N] [--start YYYY-MM-DD] [--imperial] "
    "[--channels N] [--repeats N] [--gaps N] [--firmware-change YYYY-MM[-DD] | "
    "--gateway [--timestamp] [--letter-change YYYY-MM-DD]] [--time-zone ZONE] "
    "[--clock-back YYYY-MM-DD:DAYS]";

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
    int64_t firmwareChange = 0;  // YYYYMM of the first month of the newer console firmware; 0: none
    // Days since 1970 of the day the newer firmware begins, when it begins within a month (its
    // files then go on under letter B, and it writes the later letter case too); -1: at the
    // month's start.
    int64_t firmwareDay = -1;
    bool gateway = false;       // a Wi-Fi gateway's files in place of a console's
    bool timestamp = false;     // the gateway's firmware writes the Timestamp column
    int64_t letterChange = -1;  // days since 1970 of the day the gateway's units change; -1: none
    std::string timeZone;       // a zoneinfo name whose local time the files carry; empty: none
    int64_t clockBackDay = -1;  // days since 1970 of the day the clock is set back; -1: none
    int64_t clockBackDays = 0;  // how many days it is set back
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

// The proleptic Gregorian date of a number of days since 1970-01-01.
CivilDate civilFromDays(int64_t days) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    const int month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return {static_cast<int>(year), month, day};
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

// Saturation vapour pressure over water in hPa: Lowe's polynomial, good from -50 to 50 °C,
// which needs no exponential.
double saturationPressureOf(double celsius) {
    const double t = celsius;
    return 6.107799961 +
           t * (4.436518521e-1 +
                t * (1.428945805e-2 +
                     t * (2.650648471e-4 +
                          t * (3.031240396e-6 + t * (2.034080948e-8 + t * 6.136820929e-11)))));
}

// The natural wet-bulb temperature by the one-third rule.
double wetBulbOf(double celsius, double dewPoint) {
    return celsius - (celsius - dewPoint) / 3.0;
}

// A black globe warms in the sun and is cooled by the wind.
double globeTemperatureOf(double celsius, double solar, double windMph) {
    return celsius + 0.0125 * solar / (1.0 + 0.25 * windMph);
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

constexpr int kRainPeriods = 6;                // hourly, event, daily, weekly, monthly, yearly
constexpr int kRainFields = kRainPeriods + 2;  // and the last 24 hours, the rate per hour

// A rain gauge's totals in tips: 0.1 mm, or 0.01 in on an imperial console.
struct RainTotals {
    int64_t period[kRainPeriods] = {};
    int64_t lastDay = 0;  // the last 24 hours
    int64_t thisStep = 0;
};

// One 5-minute reading of every sensor, in metric units (wind in mph, as the console logs it).
struct Reading {
    double indoorTemperature = 0, indoorHumidity = 0;
    double outdoorTemperature = 0, outdoorHumidity = 0, dewPoint = 0, feelsLike = 0;
    double wind = 0, gust = 0, windDirection = 0, windDirectionAverage = 0;
    double absPressure = 0, relPressure = 0, solar = 0, uvIndex = 0;
    double consoleBattery = 0, supplyBattery = 0;  // volts
    RainTotals rain, piezoRain;                    // the tipping bucket and the piezo sensor
    ChannelReading channels[kMaxChannels];
    int64_t thunderCount = 0;
    double thunderDistance = -1;  // negative: no strike yet today
    int64_t strikeTime = -1;      // seconds since 1970 of the day's last strike; -1: none yet
    double wh45Temperature = 0, wh45Humidity = 0, co2 = 0, wh45Pm25 = 0, wh45Pm10 = 0;
    double soilMoisture[4] = {};
    double pm25 = 0;
    double wn34[3] = {};
    double leafWetness[2] = {};
    bool lost[kSourceCount] = {};
};

struct RainGauge {
    double carry = 0;                    // rain not yet a whole tip, in mm
    int64_t recentTips[12] = {};         // the last hour, by step
    int64_t dayTips[kStepsPerDay] = {};  // the last 24 hours, by step
    RainTotals totals;
};

struct StationState {
    Rng weatherRng, indoorRng, sensorRng, linkRng;
    Rng channelRng[kMaxChannels];
    double tipMm = 0.1;  // a tip of the rain gauge: 0.1 mm, or 0.01 in on an imperial console
    double temperatureAnomaly = 0, temperatureTrend = 0, dewAnomaly = 0;
    double pressure = 985.0, pressureTrend = 0;
    double windBase = 4.0, windDirection = 230.0, cloud = 0.5;
    bool raining = false, thunderstorm = false;
    double rainRate = 0;
    int64_t dryStreak = 10000;
    RainGauge gauge, piezo;
    double indoorDrift = 0;
    double channelDrift[kMaxChannels] = {};
    double soilTemperature = 8, pondTemperature = 8, pipeTemperature = 12;
    double co2Base = 500, pm25Base = 8, outdoorPm25 = 9;
    double soilMoisture[4] = {30, 34, 26, 38};
    double leafWetness[2] = {0, 0};
    int64_t thunderCount = 0;
    double thunderDistance = -1;
    int64_t strikeTime = -1;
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

// A wall-clock time together with the true instant it stands for.
struct StepTime {
    CivilDate date;
    int minuteOfDay = 0;
    int64_t dayNumber = 0;  // days since 1970-01-01
    int dayOfYear = 0;      // 0 for 1 January
    int64_t instant = 0;    // true seconds since 1970 UTC
};

// The wall clock at wallSeconds (a local time read as UTC, in seconds since 1970).
StepTime wallClock(int64_t wallSeconds, int64_t instant) {
    StepTime time;
    time.dayNumber = (wallSeconds >= 0 ? wallSeconds : wallSeconds - 86399) / 86400;
    time.minuteOfDay = static_cast<int>((wallSeconds - time.dayNumber * 86400) / 60);
    time.date = civilFromDays(time.dayNumber);
    time.dayOfYear = static_cast<int>(time.dayNumber - daysFromCivil({time.date.year, 1, 1}));
    time.instant = instant;
    return time;
}

// The true instant, as the Timestamp column carries it.
int64_t secondsSince1970(const StepTime& time) {
    return time.instant;
}

// Resets the rain totals whose period begins at this step: day, week (from Sunday), month, year.
void resetRainPeriods(RainTotals& totals, const StepTime& time) {
    if (time.minuteOfDay != 0) return;
    totals.period[2] = 0;
    if ((time.dayNumber + 4) % 7 == 0) totals.period[3] = 0;
    if (time.date.day == 1) totals.period[4] = 0;
    if (time.date.day == 1 && time.date.month == 1) totals.period[5] = 0;
}

// Turns this step's rain into whole tips and adds them to every total.
void addRain(RainGauge& gauge, double mm, double tipMm, const StepTime& time, int step) {
    int64_t tips = 0;
    if (mm > 0.0) {
        gauge.carry += mm;
        tips = static_cast<int64_t>(std::floor(gauge.carry / tipMm));
        gauge.carry -= tips * tipMm;
    }
    RainTotals& totals = gauge.totals;
    resetRainPeriods(totals, time);
    int64_t& hourSlot = gauge.recentTips[step % 12];
    totals.period[0] += tips - hourSlot;
    hourSlot = tips;
    for (int i = 1; i < kRainPeriods; ++i) totals.period[i] += tips;
    int64_t& daySlot = gauge.dayTips[step % kStepsPerDay];
    totals.lastDay += tips - daySlot;
    daySlot = tips;
    totals.thisStep = tips;
}

void stepRain(StationState& state, const StepTime& time, int step, double summer) {
    Rng& rng = state.weatherRng;
    if (!state.raining) {
        const double lowPressure = clampTo((1006.0 - state.pressure - 33.0) / 8.0 + 0.4, 0.05, 3.0);
        if (uniform(rng) < 0.005 * lowPressure * (0.3 + state.cloud)) {
            state.raining = true;
            if (state.dryStreak >= kStepsPerDay) {
                state.gauge.totals.period[1] = 0;
                state.piezo.totals.period[1] = 0;
            }
            state.rainRate = 0.4 + 7.0 * uniform(rng) * uniform(rng) * uniform(rng) * 3.0;
            state.thunderstorm = summer > 0.6 && uniform(rng) < 0.35;
            if (state.thunderstorm) state.rainRate *= 2.0;
        }
    } else if (uniform(rng) < 0.03) {
        state.raining = false;
        state.thunderstorm = false;
    }

    double mm = 0.0;
    if (state.raining) {
        state.rainRate = clampTo(state.rainRate * (0.85 + 0.3 * uniform(rng)), 0.2, 60.0);
        mm = state.rainRate / 12.0;
        state.dryStreak = 0;
    } else {
        ++state.dryStreak;
    }
    addRain(state.gauge, mm, state.tipMm, time, step);
    // The piezo sensor misses a little of what the bucket catches.
    addRain(state.piezo, mm * 0.96, state.tipMm, time, step);
}

// Thunder is counted per day; a strike's time is the step's wall-clock time read as UTC.
void stepThunder(StationState& state, const StepTime& time) {
    if (time.minuteOfDay == 0) {
        state.thunderCount = 0;
        state.thunderDistance = -1;
        state.strikeTime = -1;
    }
    if (!state.thunderstorm) return;
    Rng& rng = state.sensorRng;
    const int64_t strikes = static_cast<int64_t>(std::floor(uniform(rng) * uniform(rng) * 7.0));
    if (strikes == 0) return;
    state.thunderCount += strikes;
    const double previous = state.thunderDistance < 0 ? 25.0 : state.thunderDistance;
    state.thunderDistance = clampTo(previous + 3.0 * gaussian(rng), 1.0, 40.0);
    state.strikeTime = secondsSince1970(time);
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
    const double lastDirection = state.windDirection;
    state.windDirection += 6.0 * gaussian(rng) + 0.002 * (240.0 - state.windDirection);
    state.windDirection -= 360.0 * std::floor(state.windDirection / 360.0);
    out.windDirection = state.windDirection;
    // The mean of the last two directions, across north the short way.
    double turn = state.windDirection - lastDirection;
    turn += turn > 180.0 ? -360.0 : (turn < -180.0 ? 360.0 : 0.0);
    const double average = lastDirection + turn / 2.0;
    out.windDirectionAverage = average - 360.0 * std::floor(average / 360.0);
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

    out.rain = state.gauge.totals;
    out.piezoRain = state.piezo.totals;
    // A console on its mains adapter: the battery stays charged, warmer by day.
    out.consoleBattery = 5.44 + 0.03 * cosineOfTurns(dayFraction - 15.0 / 24.0);
    out.supplyBattery = 4.84 + 0.02 * cosineOfTurns(dayFraction - 15.0 / 24.0);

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
    stepThunder(state, time);
    out.thunderCount = state.thunderCount;
    out.thunderDistance = state.thunderDistance;
    out.strikeTime = state.strikeTime;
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
    const double rainMm = static_cast<double>(state.gauge.recentTips[step % 12]) * state.tipMm;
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

void putTwoDigits(LineCursor& line, int value) {
    *line.at++ = static_cast<char>('0' + value / 10);
    *line.at++ = static_cast<char>('0' + value % 10);
}

// "YYYY/MM/DD HH:MM", or with '-' between the parts of the date.
void putTime(LineCursor& line, const StepTime& time, char dateSeparator) {
    putUnsigned(line, static_cast<uint64_t>(time.date.year));
    *line.at++ = dateSeparator;
    putTwoDigits(line, time.date.month);
    *line.at++ = dateSeparator;
    putTwoDigits(line, time.date.day);
    *line.at++ = ' ';
    putTwoDigits(line, time.minuteOfDay / 60);
    *line.at++ = ':';
    putTwoDigits(line, time.minuteOfDay % 60);
}

void putLineEnd(LineCursor& line) {
    putText(line, "\r\n");
}

// ---------------------------------------------------------------- slots

// Every value that a header field can name, one slot per reading of the simulated station,
// kept in the units the station works in (°C, mph, hPa, km, rain-gauge tips).
enum Slot : int {
    kIndoorTemperature,
    kIndoorHumidity,
    kOutdoorTemperature,
    kOutdoorHumidity,
    kDewPoint,
    kFeelsLike,
    kGlobeTemperature,
    kWetBulbGlobeTemperature,
    kVapourPressureDeficit,
    kWind,
    kGust,
    kWindDirection,
    kWindDirectionAverage,
    kAbsPressure,
    kRelPressure,
    kSolar,
    kUvIndex,
    kConsoleBattery,
    kSupplyBattery,
    kCharge,
    kRain,  // the rain totals in the order of kRainPeriods, then the last 24 hours and the rate
    kPiezoRain = kRain + kRainFields,  // the same of the piezo sensor
    kThunderTime = kPiezoRain + kRainFields,
    kThunderCount,
    kThunderDistance,
    kAirTemperature,  // the WH45 air-quality sensor
    kAirHumidity,
    kCo2,
    kAirPm25,
    kAirPm10,
    kAirPm1,
    kAirPm4,
    kChannel,  // temperature, dew point, heat index and humidity of channels 1 to 8
    kLeafWetness = kChannel + 4 * kMaxChannels,  // WN35 channels 1 to 8
    kSoilMoisture = kLeafWetness + 8,            // channels 1 to 16
    kSoilMoistureAd = kSoilMoisture + 16,        // the probes' raw readings, channels 1 to 16
    kWater = kSoilMoistureAd + 16,               // channels 1 to 4
    kPm25 = kWater + 4,                          // channels 1 to 4
    kWn34 = kPm25 + 4,                           // channels 1 to 8
    kAbsent = kWn34 + 8,                         // a sensor this station does not have
    kSlotCount
};

// What a slot measures, which decides how a header field's unit converts it.
enum class Quantity {
    kTemperature,
    kSpeed,
    kPressure,
    kDistance,
    kRain,
    kDirection,
    kPlain,
    kCount,
    kText,
    kAbsent
};

struct SlotKind {
    Quantity quantity;
    int decimals;  // of a plain number; the unit decides it for the others
};

SlotKind slotKind(int slot) {
    if (slot >= kRain && slot < kThunderTime) return {Quantity::kRain, 0};
    if (slot >= kChannel && slot < kLeafWetness) {
        return (slot - kChannel) % 4 == 3 ? SlotKind{Quantity::kPlain, 0}
                                          : SlotKind{Quantity::kTemperature, 1};
    }
    if (slot >= kLeafWetness && slot < kWater) return {Quantity::kPlain, 0};  // and soil
    if (slot >= kWater && slot < kPm25) return {Quantity::kText, 0};
    if (slot >= kPm25 && slot < kWn34) return {Quantity::kPlain, 1};
    if (slot >= kWn34 && slot < kAbsent) return {Quantity::kTemperature, 1};
    switch (slot) {
        case kIndoorTemperature:
        case kOutdoorTemperature:
        case kDewPoint:
        case kFeelsLike:
        case kGlobeTemperature:
        case kWetBulbGlobeTemperature:
        case kAirTemperature:
            return {Quantity::kTemperature, 1};
        case kWind:
        case kGust:
            return {Quantity::kSpeed, 1};
        case kWindDirection:
        case kWindDirectionAverage:
            return {Quantity::kDirection, 0};
        case kAbsPressure:
        case kRelPressure:
            return {Quantity::kPressure, 1};
        case kSolar:
        case kVapourPressureDeficit:
        case kConsoleBattery:
        case kSupplyBattery:
            return {Quantity::kPlain, 2};
        case kCharge:
        case kThunderTime:
        case kThunderCount:
            return {Quantity::kCount, 0};
        case kThunderDistance:
            return {Quantity::kDistance, 1};
        case kAirPm25:
        case kAirPm10:
        case kAirPm1:
        case kAirPm4:
            return {Quantity::kPlain, 1};
        case kAbsent:
            return {Quantity::kAbsent, 0};
        default:  // humidity, UV index, CO2, raw soil readings
            return {Quantity::kPlain, 0};
    }
}

struct SlotValues {
    double value[kSlotCount] = {};
    bool present[kSlotCount] = {};
};

// Puts one step's reading into the slots; channels above the card's count are missing.
void fillSlots(const Reading& r, int channels, SlotValues& slots) {
    const auto set = [&slots](int slot, bool present, double value) {
        slots.present[slot] = present;
        slots.value[slot] = value;
    };
    const bool outdoor = !r.lost[kOutdoorArray];
    set(kIndoorTemperature, true, r.indoorTemperature);
    set(kIndoorHumidity, true, r.indoorHumidity);
    set(kOutdoorTemperature, outdoor, r.outdoorTemperature);
    set(kOutdoorHumidity, outdoor, r.outdoorHumidity);
    set(kDewPoint, outdoor, r.dewPoint);
    set(kFeelsLike, outdoor, r.feelsLike);
    const double globe = globeTemperatureOf(r.outdoorTemperature, r.solar, r.wind);
    set(kGlobeTemperature, outdoor, globe);
    set(kWetBulbGlobeTemperature, outdoor,
        0.7 * wetBulbOf(r.outdoorTemperature, r.dewPoint) + 0.2 * globe +
            0.1 * r.outdoorTemperature);
    set(kVapourPressureDeficit, outdoor,
        saturationPressureOf(r.outdoorTemperature) / 10.0 * (1.0 - r.outdoorHumidity / 100.0));
    set(kWind, outdoor, r.wind);
    set(kGust, outdoor, r.gust);
    set(kWindDirection, outdoor, r.windDirection);
    set(kWindDirectionAverage, outdoor, r.windDirectionAverage);
    set(kAbsPressure, true, r.absPressure);
    set(kRelPressure, true, r.relPressure);
    set(kSolar, outdoor, r.solar);
    set(kUvIndex, outdoor, r.uvIndex);
    set(kConsoleBattery, true, r.consoleBattery);
    set(kSupplyBattery, true, r.supplyBattery);
    set(kCharge, true, 1.0);
    for (const auto& [first, totals] : {std::pair{kRain, &r.rain}, {kPiezoRain, &r.piezoRain}}) {
        for (int i = 0; i < kRainPeriods; ++i) {
            set(first + i, true, static_cast<double>(totals->period[i]));
        }
        set(first + kRainPeriods, true, static_cast<double>(totals->lastDay));
        set(first + kRainPeriods + 1, true,
            static_cast<double>(totals->thisStep * 12));  // per hour
    }

    set(kThunderTime, r.strikeTime >= 0, static_cast<double>(r.strikeTime));
    set(kThunderCount, true, static_cast<double>(r.thunderCount));
    set(kThunderDistance, r.thunderDistance >= 0, r.thunderDistance);
    const bool wh45 = !r.lost[kWh45];
    set(kAirTemperature, wh45, r.wh45Temperature);
    set(kAirHumidity, wh45, r.wh45Humidity);
    set(kCo2, wh45, r.co2);
    set(kAirPm25, wh45, r.wh45Pm25);
    set(kAirPm10, wh45, r.wh45Pm10);
    set(kAirPm1, wh45, r.wh45Pm25 * 0.8);
    set(kAirPm4, wh45, r.wh45Pm25 + 0.5 * (r.wh45Pm10 - r.wh45Pm25));

    for (int n = 0; n < kMaxChannels; ++n) {
        const ChannelReading& channel = r.channels[n];
        const bool present = n < channels && !r.lost[kFirstChannelSource + n];
        const bool full = present && !kChannelPlaces[n].temperatureOnly;
        set(kChannel + 4 * n, present, channel.temperature);
        set(kChannel + 4 * n + 1, full, channel.dewPoint);
        set(kChannel + 4 * n + 2, full, channel.heatIndex);
        set(kChannel + 4 * n + 3, full, channel.humidity);
    }
    // Sensors on the card: WN35 1-2, soil moisture 1-4, water 1, PM2.5 1, WN34 1-3; every
    // other channel of these kinds stays missing.
    const bool wn35 = !r.lost[kWn35];
    for (int i = 0; i < 2; ++i) set(kLeafWetness + i, wn35, r.leafWetness[i]);
    for (int i = 0; i < 4; ++i) {
        set(kSoilMoisture + i, true, r.soilMoisture[i]);
        // A WH51's raw reading: 70 when dry, 500 in water.
        set(kSoilMoistureAd + i, true, 70.0 + 4.3 * r.soilMoisture[i]);
    }
    set(kWater, true, 0.0);
    set(kPm25, true, r.pm25);
    for (int i = 0; i < 3; ++i) set(kWn34 + i, true, r.wn34[i]);
}

// ---------------------------------------------------------------- headers

// Header lines as the stations write them, in metric units; the bytes of ℃ and °C are UTF-8.
// The first-generation console main file:
constexpr std::string_view kConsoleMainHeader =
    "Time,Indoor Temperature(℃),Indoor Humidity(%),Outdoor Temperature(℃),Outdoor Humidity(%),"
    "Dew Point(℃),Feels Like(℃),Wind(mph),Gust(mph),Wind Direction(deg),ABS Pressure(hPa),"
    "REL Pressure(hPa),Solar Rad(w/m2),UV-Index,Hourly Rain(mm),Event Rain(mm),Daily Rain(mm),"
    "Weekly Rain(mm),Monthly Rain(mm),Yearly Rain(mm)";

constexpr std::string_view kChannelHeader =
    "Time,Temperature(℃),Dew point(℃),HeatIndex(℃),Humidity(%)";

constexpr std::string_view kSensorHeader =
    "Time,Thunder count,Thunder distance,WH45 Temperature(℃),WH45 Humidity(%),WH45 CO2(ppm),"
    "WH45 Pm2.5(ug/m3),WH45 Pm10(ug/m3),SoilMoistureCH1(%),SoilMoistureCH2(%),"
    "SoilMoistureCH3(%),SoilMoistureCH4(%),SoilMoistureCH5(%),SoilMoistureCH6(%),"
    "SoilMoistureCH7(%),SoilMoistureCH8(%),WaterCH1,WaterCH2,WaterCH3,WaterCH4,Pm2.5CH1(ug/m3),"
    "Pm2.5CH2(ug/m3),Pm2.5CH3(ug/m3),Pm2.5CH4(ug/m3),WN34CH1(℃),WN34CH2(℃),WN34CH3(℃),"
    "WN34CH4(℃),WN34CH5(℃),WN34CH6(℃),WN34CH7(℃),WN34CH8(℃)";

constexpr std::string_view kSensor1Header =
    "Time,WN35CH1hum(%),WN35CH2hum(%),WN35CH3hum(%),WN35CH4hum(%),WN35CH5hum(%),WN35CH6hum(%),"
    "WN35CH7hum(%),WN35CH8hum(%)";

// The Sensor header of newer console firmware: the WH45's PM1.0 and PM4.0 after its PM10.
constexpr std::string_view kSensorHeaderWithPm =
    "Time,Thunder count,Thunder distance,WH45 Temperature(℃),WH45 Humidity(%),WH45 CO2(ppm),"
    "WH45 Pm2.5(ug/m3),WH45 Pm10(ug/m3),WH45 Pm1.0(ug/m3),WH45 Pm4.0(ug/m3),SoilMoistureCH1(%),"
    "SoilMoistureCH2(%),SoilMoistureCH3(%),SoilMoistureCH4(%),SoilMoistureCH5(%),"
    "SoilMoistureCH6(%),SoilMoistureCH7(%),SoilMoistureCH8(%),WaterCH1,WaterCH2,WaterCH3,"
    "WaterCH4,Pm2.5CH1(ug/m3),Pm2.5CH2(ug/m3),Pm2.5CH3(ug/m3),Pm2.5CH4(ug/m3),WN34CH1(℃),"
    "WN34CH2(℃),WN34CH3(℃),WN34CH4(℃),WN34CH5(℃),WN34CH6(℃),WN34CH7(℃),WN34CH8(℃)";

// Main headers of consoles with a battery, before and after the firmware that added VPD, the
// rain rate and the piezo rain sensor.
constexpr std::string_view kConsoleMainHeaderWithBattery =
    "Time,Indoor Temperature(℃),Indoor Humidity(%),Outdoor Temperature(℃),"
    "Outdoor Humidity(%),Dew Point(℃),Feels Like(℃),Wind(m/s),Gust(m/s),Wind Direction(deg),"
    "ABS Pressure(hPa),REL Pressure(hPa),Solar Rad(w/m2),UV-Index,Console Battery (V),"
    "External Supply Battery (V),Charge,Hourly Rain(mm),Event Rain(mm),Daily Rain(mm),"
    "Weekly Rain(mm),Monthly Rain(mm),Yearly Rain(mm)";

constexpr std::string_view kConsoleMainHeaderWithPiezo =
    "Time,Indoor Temperature(°C),Indoor Humidity(%),Outdoor Temperature(°C),"
    "Outdoor Humidity(%),Dew Point(°C),Feels Like(°C),VPD(kPa),Wind(m/s),Gust(m/s),"
    "Wind Direction(deg),ABS Pressure(hPa),REL Pressure(hPa),Solar Rad(w/m2),UV-Index,"
    "Console Battery (V),External Supply Battery (V),Charge,Rain Rate(mm/Hr),Hourly Rain(mm),"
    "Event Rain(mm),Daily Rain(mm),Weekly Rain(mm),Monthly Rain(mm),Yearly Rain(mm),"
    "Piezo Rate(mm/Hr),Piezo Hourly Rain(mm),Piezo Event Rain(mm),Piezo Daily Rain(mm),"
    "Piezo Weekly Rain(mm),Piezo Monthly Rain(mm),Piezo Yearly Rain(mm)";

// Wi-Fi gateways: the main file, without and with the Timestamp column.
constexpr std::string_view kGatewayMainHeader =
    "Time,Indoor Temperature(°C),Indoor Humidity(%),Outdoor Temperature(°C),"
    "Outdoor Humidity(%),Dew Point(°C),Feels Like(°C),VPD(kPa),Wind(m/s),Gust(m/s),"
    "Wind Direction(deg),ABS Pressure(hPa),REL Pressure(hPa),Solar Rad(w/m2),UV-Index,"
    "Rain Rate(mm/Hr),Hourly Rain(mm),Event Rain(mm),Daily Rain(mm),Weekly Rain(mm),"
    "Monthly Rain(mm),Yearly Rain(mm),Piezo Rate(mm/Hr),Piezo Hourly Rain(mm),"
    "Piezo Event Rain(mm),Piezo Daily Rain(mm),Piezo Weekly Rain(mm),Piezo Monthly Rain(mm),"
    "Piezo Yearly Rain(mm)";

constexpr std::string_view kGatewayMainHeaderWithTimestamp =
    "Time,Timestamp,Indoor Temperature(°C),Indoor Humidity(%),Outdoor Temperature(°C),"
    "Outdoor Humidity(%),Dew Point(°C),Feels Like(°C),BGT(°C),WBGT(°C),VPD(kPa),Wind(m/s),"
    "Gust(m/s),windDir_10min_avg(deg),Wind Direction(deg),ABS Pressure(hPa),"
    "REL Pressure(hPa),Solar Rad(W/m2),UV-Index,Console Battery (V),"
    "External Supply Battery (V),Charge,Rain Rate(mm/Hr),24h Rain(mm),Hourly Rain(mm),"
    "Event Rain(mm),Daily Rain(mm),Weekly Rain(mm),Monthly Rain(mm),Yearly Rain(mm),"
    "Piezo Rate(mm/Hr),Piezo 24h Rain(mm),Piezo Hourly Rain(mm),Piezo Event Rain(mm),"
    "Piezo Daily Rain(mm),Piezo Weekly Rain(mm),Piezo Monthly Rain(mm),Piezo Yearly Rain(mm)";

// Wi-Fi gateways: every extra channel and sensor in one file, with a comma at the end of each
// line; the older firmware without Timestamp and with ℃, the newer with both.
constexpr std::string_view kAllSensorsHeader =
    "Time,CH1 Temperature(℃),CH1 Dew point(℃),CH1 HeatIndex(℃),CH1 Humidity(%),"
    "CH2 Temperature(℃),CH2 Dew point(℃),CH2 HeatIndex(℃),CH2 Humidity(%),CH3 Temperature(℃),"
    "CH3 Dew point(℃),CH3 HeatIndex(℃),CH3 Humidity(%),CH4 Temperature(℃),CH4 Dew point(℃),"
    "CH4 HeatIndex(℃),CH4 Humidity(%),CH5 Temperature(℃),CH5 Dew point(℃),CH5 HeatIndex(℃),"
    "CH5 Humidity(%),CH6 Temperature(℃),CH6 Dew point(℃),CH6 HeatIndex(℃),CH6 Humidity(%),"
    "CH7 Temperature(℃),CH7 Dew point(℃),CH7 HeatIndex(℃),CH7 Humidity(%),CH8 Temperature(℃),"
    "CH8 Dew point(℃),CH8 HeatIndex(℃),CH8 Humidity(%),WH35 CH1hum(%),WH35 CH2hum(%),"
    "WH35 CH3hum(%),WH35 CH4hum(%),WH35 CH5hum(%),WH35 CH6hum(%),WH35 CH7hum(%),"
    "WH35 CH8hum(%),Thunder count,Thunder distance(km),AQIN Temperature(℃),AQIN Humidity(%),"
    "AQIN CO2(ppm),AQIN PM2.5(ug/m3),AQIN PM10(ug/m3),AQIN PM1.0(ug/m3),AQIN PM4.0(ug/m3),"
    "SoilMoisture CH1(%),SoilMoisture CH2(%),SoilMoisture CH3(%),SoilMoisture CH4(%),"
    "SoilMoisture CH5(%),SoilMoisture CH6(%),SoilMoisture CH7(%),SoilMoisture CH8(%),"
    "SoilMoisture CH9(%),SoilMoisture CH10(%),SoilMoisture CH11(%),SoilMoisture CH12(%),"
    "SoilMoisture CH13(%),SoilMoisture CH14(%),SoilMoisture CH15(%),SoilMoisture CH16(%),"
    "Water CH1,Water CH2,Water CH3,Water CH4,Pm2.5 CH1(ug/m3),Pm2.5 CH2(ug/m3),"
    "Pm2.5 CH3(ug/m3),Pm2.5 CH4(ug/m3),WN34 CH1(℃),WN34 CH2(℃),WN34 CH3(℃),WN34 CH4(℃),"
    "WN34 CH5(℃),WN34 CH6(℃),WN34 CH7(℃),WN34 CH8(℃),LDS_Air CH1(mm),LDS_Depth CH1(mm),"
    "LDS_Heat CH1,LDS_Air CH2(mm),LDS_Depth CH2(mm),LDS_Heat CH2,LDS_Air CH3(mm),"
    "LDS_Depth CH3(mm),LDS_Heat CH3,LDS_Air CH4(mm),LDS_Depth CH4(mm),LDS_Heat CH4,";

constexpr std::string_view kAllSensorsHeaderWithTimestamp =
    "Time,Timestamp,CH1 Temperature(°C),CH1 Dew point(°C),CH1 HeatIndex(°C),CH1 Humidity(%),"
    "CH2 Temperature(°C),CH2 Dew point(°C),CH2 HeatIndex(°C),CH2 Humidity(%),"
    "CH3 Temperature(°C),CH3 Dew point(°C),CH3 HeatIndex(°C),CH3 Humidity(%),"
    "CH4 Temperature(°C),CH4 Dew point(°C),CH4 HeatIndex(°C),CH4 Humidity(%),"
    "CH5 Temperature(°C),CH5 Dew point(°C),CH5 HeatIndex(°C),CH5 Humidity(%),"
    "CH6 Temperature(°C),CH6 Dew point(°C),CH6 HeatIndex(°C),CH6 Humidity(%),"
    "CH7 Temperature(°C),CH7 Dew point(°C),CH7 HeatIndex(°C),CH7 Humidity(%),"
    "CH8 Temperature(°C),CH8 Dew point(°C),CH8 HeatIndex(°C),CH8 Humidity(%),WH35 CH1hum(%),"
    "WH35 CH2hum(%),WH35 CH3hum(%),WH35 CH4hum(%),WH35 CH5hum(%),WH35 CH6hum(%),"
    "WH35 CH7hum(%),WH35 CH8hum(%),Thunder time,Thunder count,Thunder distance(km),"
    "AQIN Temperature(°C),AQIN Humidity(%),AQIN CO2(ppm),AQIN PM2.5(ug/m3),AQIN PM10(ug/m3),"
    "AQIN PM1.0(ug/m3),AQIN PM4.0(ug/m3),SoilMoisture CH1(%),SoilMoistureAD CH1,"
    "SoilMoisture CH2(%),SoilMoistureAD CH2,SoilMoisture CH3(%),SoilMoistureAD CH3,"
    "SoilMoisture CH4(%),SoilMoistureAD CH4,SoilMoisture CH5(%),SoilMoistureAD CH5,"
    "SoilMoisture CH6(%),SoilMoistureAD CH6,SoilMoisture CH7(%),SoilMoistureAD CH7,"
    "SoilMoisture CH8(%),SoilMoistureAD CH8,SoilMoisture CH9(%),SoilMoistureAD CH9,"
    "SoilMoisture CH10(%),SoilMoistureAD CH10,SoilMoisture CH11(%),SoilMoistureAD CH11,"
    "SoilMoisture CH12(%),SoilMoistureAD CH12,SoilMoisture CH13(%),SoilMoistureAD CH13,"
    "SoilMoisture CH14(%),SoilMoistureAD CH14,SoilMoisture CH15(%),SoilMoistureAD CH15,"
    "SoilMoisture CH16(%),SoilMoistureAD CH16,Water CH1,Water CH2,Water CH3,Water CH4,"
    "PM2.5 CH1(ug/m3),PM2.5 CH2(ug/m3),PM2.5 CH3(ug/m3),PM2.5 CH4(ug/m3),WN34 CH1(°C),"
    "WN34 CH2(°C),WN34 CH3(°C),WN34 CH4(°C),WN34 CH5(°C),WN34 CH6(°C),WN34 CH7(°C),"
    "WN34 CH8(°C),LDS_Air CH1(mm),LDS_Depth CH1(mm),LDS_Heat CH1,LDS_Air CH2(mm),"
    "LDS_Depth CH2(mm),LDS_Heat CH2,LDS_Air CH3(mm),LDS_Depth CH3(mm),LDS_Heat CH3,"
    "LDS_Air CH4(mm),LDS_Depth CH4(mm),LDS_Heat CH4,";

struct UnitSwap {
    std::string_view metric;
    std::string_view imperial;
};

constexpr UnitSwap kTemperatureSwaps[] = {{"(℃)", "(℉)"}, {"(°C)", "(°F)"}};
// Wind stays in mph where a header has it in mph.
constexpr UnitSwap kImperialSwaps[] = {{"(m/s)", "(mph)"},
                                       {"(hPa)", "(inHg)"},
                                       {"(mm)", "(in)"},
                                       {"(mm/Hr)", "(in/Hr)"},
                                       {"(km)", "(mi)"}};

template <size_t N>
void swapUnits(std::string& header, const UnitSwap (&swaps)[N]) {
    for (const UnitSwap& swap : swaps) {
        for (size_t at = header.find(swap.metric); at != std::string::npos;
             at = header.find(swap.metric, at + swap.imperial.size())) {
            header.replace(at, swap.metric.size(), swap.imperial);
        }
    }
}

// Later firmware writes some units and names in other letters: "W/m2", "PM2.5".
constexpr UnitSwap kLaterLetterCase[] = {{"(w/m2)", "(W/m2)"}, {"Pm2.5", "PM2.5"}};

// The header in the units the console is set to.
std::string headerInUnits(std::string_view metricHeader, bool imperial, bool fahrenheit) {
    std::string header(metricHeader);
    if (fahrenheit) swapUnits(header, kTemperatureSwaps);
    if (imperial) swapUnits(header, kImperialSwaps);
    return header;
}

// ---------------------------------------------------------------- columns

// How a field's unit turns a slot value into the number written.
struct UnitScale {
    std::string_view unit;
    Quantity quantity;
    double scale;
    double offset;
    int decimals;
};

constexpr UnitScale kUnitScales[] = {
    {"℃", Quantity::kTemperature, 1.0, 0.0, 1},
    {"°C", Quantity::kTemperature, 1.0, 0.0, 1},
    {"℉", Quantity::kTemperature, 1.8, 32.0, 1},
    {"°F", Quantity::kTemperature, 1.8, 32.0, 1},
    {"mph", Quantity::kSpeed, 1.0, 0.0, 1},
    {"m/s", Quantity::kSpeed, 0.44704, 0.0, 1},
    {"hPa", Quantity::kPressure, 1.0, 0.0, 1},
    {"inHg", Quantity::kPressure, 1.0 / 33.8639, 0.0, 2},
    {"km", Quantity::kDistance, 1.0, 0.0, 1},
    {"mi", Quantity::kDistance, 1.0 / 1.609344, 0.0, 1},
    // A rain total is a count of gauge tips: 0.1 mm, or 0.01 in on an imperial console.
    {"mm", Quantity::kRain, 1.0, 0.0, 1},
    {"in", Quantity::kRain, 1.0, 0.0, 2},
    {"mm/Hr", Quantity::kRain, 1.0, 0.0, 1},
    {"in/Hr", Quantity::kRain, 1.0, 0.0, 2},
};

const UnitScale* unitScaleOf(std::string_view unit) {
    for (const UnitScale& scale : kUnitScales) {
        if (scale.unit == unit) return &scale;
    }
    return nullptr;
}

struct SlotName {
    std::string name;
    int slot;
};

// Field names without their unit, spaces left out and ASCII letters in lower case: the
// spellings of different firmware meet there ("WH45 Pm2.5" and "AQIN PM2.5").
std::vector<SlotName> makeSlotNames() {
    std::vector<SlotName> names = {
        {"indoortemperature", kIndoorTemperature},
        {"indoorhumidity", kIndoorHumidity},
        {"outdoortemperature", kOutdoorTemperature},
        {"outdoorhumidity", kOutdoorHumidity},
        {"dewpoint", kDewPoint},
        {"feelslike", kFeelsLike},
        {"wind", kWind},
        {"gust", kGust},
        {"winddirection", kWindDirection},
        {"abspressure", kAbsPressure},
        {"relpressure", kRelPressure},
        {"solarrad", kSolar},
        {"uv-index", kUvIndex},
        {"bgt", kGlobeTemperature},
        {"wbgt", kWetBulbGlobeTemperature},
        {"vpd", kVapourPressureDeficit},
        {"winddir_10min_avg", kWindDirectionAverage},
        {"consolebattery", kConsoleBattery},
        {"externalsupplybattery", kSupplyBattery},
        {"charge", kCharge},
        {"thundertime", kThunderTime},
        {"thundercount", kThunderCount},
        {"thunderdistance", kThunderDistance},
    };
    constexpr std::string_view kRainNames[kRainFields] = {"hourlyrain", "eventrain",   "dailyrain",
                                                          "weeklyrain", "monthlyrain", "yearlyrain",
                                                          "24hrain",    "rate"};
    for (int i = 0; i < kRainFields; ++i) {
        const std::string name(kRainNames[i]);
        names.push_back({i + 1 < kRainFields ? name : "rainrate", kRain + i});
        names.push_back({"piezo" + name, kPiezoRain + i});
    }
    // The WH45 sensor, also written "AQIN".
    constexpr std::string_view kAirNames[] = {"temperature", "humidity", "co2",  "pm2.5",
                                              "pm10",        "pm1.0",    "pm4.0"};
    for (int i = 0; i < 7; ++i) {
        names.push_back({"wh45" + std::string(kAirNames[i]), kAirTemperature + i});
        names.push_back({"aqin" + std::string(kAirNames[i]), kAirTemperature + i});
    }
    for (int n = 1; n <= 16; ++n) {
        const std::string ch = "ch" + std::to_string(n);
        names.push_back({"soilmoisture" + ch, kSoilMoisture + n - 1});
        names.push_back({"soilmoisturead" + ch, kSoilMoistureAd + n - 1});
        if (n > 8) continue;
        names.push_back({ch + "temperature", kChannel + 4 * (n - 1)});
        names.push_back({ch + "dewpoint", kChannel + 4 * (n - 1) + 1});
        names.push_back({ch + "heatindex", kChannel + 4 * (n - 1) + 2});
        names.push_back({ch + "humidity", kChannel + 4 * (n - 1) + 3});
        names.push_back({"wn35" + ch + "hum", kLeafWetness + n - 1});
        names.push_back({"wh35" + ch + "hum", kLeafWetness + n - 1});
        names.push_back({"wn34" + ch, kWn34 + n - 1});
        if (n > 4) continue;
        names.push_back({"water" + ch, kWater + n - 1});
        names.push_back({"pm2.5" + ch, kPm25 + n - 1});
        // The leaf and depth sensors (LDS) this station does not have.
        for (std::string_view lds : {"lds_air", "lds_depth", "lds_heat"}) {
            names.push_back({std::string(lds) + ch, kAbsent});
        }
    }
    return names;
}

[[noreturn]] void unknownField(std::string_view field) {
    std::fputs(
        ("make_sdcard: no reading for the header field " + std::string(field) + "\n").c_str(),
        stdout);
    std::exit(3);
}

int slotNamed(const std::string& key, std::string_view field) {
    static const std::vector<SlotName> names = makeSlotNames();
    for (const SlotName& name : names) {
        if (name.name == key) return name.slot;
    }
    unknownField(field);
}

enum class Format { kNumber, kTips, kDirection, kCount, kText };

// One column of a data line after the time: which slot fills it and how.
struct Column {
    int slot = kAbsent;
    Format format = Format::kNumber;
    int decimals = 0;
    double scale = 1.0;
    double offset = 0.0;
    std::string_view missing = ",--";
};

struct ColumnPlan {
    std::vector<Column> columns;
    bool timestamp = false;      // a Timestamp field follows the time
    bool trailingComma = false;  // the header ends with a comma, and so does every data line
};

// What a header field means besides its own text.
struct FieldContext {
    bool imperial = false;      // the console's unit for a distance written without one
    int channel = 0;            // the channel of a channel file, whose fields carry no "CHn"
    bool olderMarkers = false;  // older gateway firmware: "--.-" for a missing 0.1 value
};

Column columnFor(std::string_view field, const FieldContext& context) {
    std::string_view name = field, unit;
    const size_t open = field.rfind('(');
    if (!field.empty() && field.back() == ')' && open != std::string_view::npos) {
        name = field.substr(0, open);
        unit = field.substr(open + 1, field.size() - open - 2);
    }
    std::string key = context.channel > 0 ? "ch" + std::to_string(context.channel) : "";
    for (char c : name) {
        if (c != ' ') key += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    Column column;
    column.slot = slotNamed(key, field);
    const SlotKind kind = slotKind(column.slot);
    column.decimals = kind.decimals;
    const UnitScale* scale = unitScaleOf(unit);
    switch (kind.quantity) {
        case Quantity::kTemperature:
        case Quantity::kSpeed:
        case Quantity::kPressure:
        case Quantity::kDistance:
            if (kind.quantity == Quantity::kDistance && unit.empty()) {
                // The console's Sensor file writes the distance in whole units, naming none.
                column.scale = context.imperial ? 1.0 / 1.609344 : 1.0;
                column.decimals = 0;
                break;
            }
            if (scale == nullptr || scale->quantity != kind.quantity) unknownField(field);
            column.scale = scale->scale;
            column.offset = scale->offset;
            column.decimals = scale->decimals;
            break;
        case Quantity::kRain:
            // The tips are counted in the card's own unit; a header in the other cannot hold them.
            if (scale == nullptr || scale->quantity != Quantity::kRain ||
                (scale->decimals == 2) != context.imperial) {
                unknownField(field);
            }
            column.format = Format::kTips;
            column.decimals = scale->decimals;
            break;
        case Quantity::kDirection:
            column.format = Format::kDirection;
            break;
        case Quantity::kCount:
            column.format = Format::kCount;
            break;
        case Quantity::kText:
            column.format = Format::kText;
            break;
        case Quantity::kAbsent:
            column.decimals = scale != nullptr ? scale->decimals : 0;
            break;
        case Quantity::kPlain:
            break;
    }
    if (context.olderMarkers && column.decimals == 1) column.missing = ",--.-";
    return column;
}

// The columns of a header line: every field after the time.
ColumnPlan planColumns(std::string_view header, const FieldContext& context) {
    ColumnPlan plan;
    size_t end = header.find(',');
    while (end != std::string_view::npos) {
        const size_t start = end + 1;
        end = header.find(',', start);
        const std::string_view field = header.substr(start, end - start);
        if (field.empty() && end == std::string_view::npos) {
            plan.trailingComma = true;
        } else if (field == "Timestamp" && start == header.find(',') + 1) {
            plan.timestamp = true;
        } else {
            plan.columns.push_back(columnFor(field, context));
        }
    }
    return plan;
}

void putColumns(LineCursor& line, const ColumnPlan& plan, const SlotValues& slots) {
    for (const Column& column : plan.columns) {
        if (!slots.present[column.slot]) {
            putText(line, column.missing);
            continue;
        }
        const double value = slots.value[column.slot];
        switch (column.format) {
            case Format::kNumber:
                putNumber(line, value * column.scale + column.offset, column.decimals);
                break;
            case Format::kTips:
                *line.at++ = ',';
                putScaled(line, static_cast<int64_t>(value), column.decimals);
                break;
            case Format::kDirection: {
                // Rounding 359.6 up must give 0, not 360.
                const int64_t degrees = static_cast<int64_t>(std::floor(value + 0.5)) % 360;
                *line.at++ = ',';
                putUnsigned(line, static_cast<uint64_t>(degrees));
                break;
            }
            case Format::kCount:
                *line.at++ = ',';
                putUnsigned(line, static_cast<uint64_t>(value));
                break;
            case Format::kText:  // a water-leak sensor that has found no water
                putText(line, ",Normal");
                break;
        }
    }
    if (plan.trailingComma) *line.at++ = ',';
}

// A file's header line and how its data lines are written.
struct FileLayout {
    std::string header;  // with its line end
    ColumnPlan plan;
    char dateSeparator = '/';  // '-' on a Wi-Fi gateway
};

FileLayout makeLayout(std::string_view metricHeader, const FieldContext& context, bool fahrenheit,
                      char dateSeparator) {
    const std::string header = headerInUnits(metricHeader, context.imperial, fahrenheit);
    return FileLayout{header + "\r\n", planColumns(header, context), dateSeparator};
}

// ---------------------------------------------------------------- output files

constexpr size_t kBufferSize = 1 << 20;
constexpr size_t kRoomForLines = 8192;  // more than two of the longest lines

enum class FileRole { kMain, kChannel, kSensor, kSensor1, kAllSensors };

// One kind of file on the card, with the layout of its files before a change of firmware or
// units and from the change on.
struct CardFile {
    FileRole role = FileRole::kMain;
    int channel = 0;
    FileLayout before, after;
    bool changed = false;  // the open file has the layout from the change on
    std::string path;
    FILE* file = nullptr;
    int64_t periodKey = -1;               // the month and letter, or the year, the open file holds
    std::map<std::string, bool> started;  // files begun in this run, and whether after the change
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
// returns a cursor with room for a few lines. A clock that went back returns to a file begun
// earlier in the run: a console appends to it, under the header it already has.
LineCursor lineCursorFor(CardFile& card, int64_t periodKey, const std::string& path, bool changed) {
    if (card.periodKey != periodKey) {
        closeCardFile(card);
        card.path = path;
        const auto begun = card.started.find(path);
        card.file = std::fopen(path.c_str(), begun == card.started.end() ? "wb" : "ab");
        if (card.file == nullptr) cannotWrite(path);
        card.periodKey = periodKey;
        if (begun == card.started.end()) {
            card.started.emplace(path, changed);
            card.changed = changed;
            const FileLayout& layout = changed ? card.after : card.before;
            std::memcpy(card.buffer.get(), layout.header.data(), layout.header.size());
            card.used = layout.header.size();
        } else {
            card.changed = begun->second;
        }
    }
    if (card.used + kRoomForLines > kBufferSize) flushCardFile(card);
    return LineCursor{card.buffer.get() + card.used};
}

void finishLine(CardFile& card, const LineCursor& line) {
    card.used = static_cast<size_t>(line.at - card.buffer.get());
}

CardFile makeCardFile(FileRole role, int channel, FileLayout before, FileLayout after) {
    CardFile card;
    card.role = role;
    card.channel = channel;
    card.before = std::move(before);
    card.after = std::move(after);
    card.buffer = std::make_unique<char[]>(kBufferSize);
    return card;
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

// The card's file kinds in the order of the disturbance bits: a console's main, channel,
// Sensor and Sensor1 files, or a gateway's main and AllSensors files.
std::vector<CardFile> makeCardFiles(const GeneratorOptions& options) {
    const bool imperial = options.imperial;
    std::vector<CardFile> cards;
    if (options.gateway) {
        // From the change of units on, temperatures are in the other unit.
        const bool fahrenheit = imperial;
        const bool later = options.letterChange >= 0 ? !imperial : imperial;
        const FieldContext main{imperial, 0, false};
        const std::string_view mainHeader =
            options.timestamp ? kGatewayMainHeaderWithTimestamp : kGatewayMainHeader;
        cards.push_back(makeCardFile(FileRole::kMain, 0,
                                     makeLayout(mainHeader, main, fahrenheit, '-'),
                                     makeLayout(mainHeader, main, later, '-')));
        const FieldContext all{imperial, 0, !options.timestamp};
        const std::string_view allHeader =
            options.timestamp ? kAllSensorsHeaderWithTimestamp : kAllSensorsHeader;
        cards.push_back(makeCardFile(FileRole::kAllSensors, 0,
                                     makeLayout(allHeader, all, fahrenheit, '-'),
                                     makeLayout(allHeader, all, later, '-')));
        return cards;
    }
    const FieldContext plain{imperial, 0, false};
    const auto layout = [imperial](std::string_view header, const FieldContext& context) {
        return makeLayout(header, context, imperial, '/');
    };
    const bool firmware = options.firmwareChange > 0;
    // A firmware that comes within a month is a later one: it writes the later letter case.
    const auto newer = [&options](std::string_view header) {
        std::string newerHeader(header);
        if (options.firmwareDay >= 0) swapUnits(newerHeader, kLaterLetterCase);
        return newerHeader;
    };
    cards.push_back(makeCardFile(
        FileRole::kMain, 0,
        layout(firmware ? kConsoleMainHeaderWithBattery : kConsoleMainHeader, plain),
        layout(firmware ? newer(kConsoleMainHeaderWithPiezo) : kConsoleMainHeader, plain)));
    for (int n = 1; n <= options.channels; ++n) {
        const FieldContext channel{imperial, n, false};
        cards.push_back(makeCardFile(FileRole::kChannel, n, layout(kChannelHeader, channel),
                                     layout(kChannelHeader, channel)));
    }
    cards.push_back(
        makeCardFile(FileRole::kSensor, 0, layout(kSensorHeader, plain),
                     layout(firmware ? newer(kSensorHeaderWithPm) : kSensorHeader, plain)));
    cards.push_back(makeCardFile(FileRole::kSensor1, 0, layout(kSensor1Header, plain),
                                 layout(kSensor1Header, plain)));
    return cards;
}

// A gateway writes ".csv" in lower case.
std::string fileName(const CardFile& card, bool gateway, const std::string& yearName,
                     const std::string& monthName, char letter) {
    switch (card.role) {
        case FileRole::kMain:
            return monthName + letter + (gateway ? ".csv" : ".CSV");
        case FileRole::kChannel:
            return yearName + "CH" + std::to_string(card.channel) + letter + ".CSV";
        case FileRole::kSensor:
            return monthName + "Sensor-" + letter + ".CSV";
        case FileRole::kSensor1:
            return monthName + "Sensor1-" + letter + ".CSV";
        case FileRole::kAllSensors:
            return monthName + "Allsensors_" + letter + ".csv";
    }
    return "";
}

// Seconds to add to a true instant to get the local time of the card's time zone: 0 without one.
// The system's zoneinfo knows the zone's clock changes.
int64_t utcOffset(const GeneratorOptions& options, int64_t instant) {
    if (options.timeZone.empty()) return 0;
    const std::time_t seconds = static_cast<std::time_t>(instant);
    std::tm local{};
    localtime_r(&seconds, &local);
    return local.tm_gmtoff;
}

// The instant of the first line: 00:00 of the first day on the card's clock.
int64_t startInstant(const GeneratorOptions& options) {
    const int64_t midnight = daysFromCivil(options.start) * 86400;
    // The offset at midnight read as UTC is the offset at local midnight except within hours
    // of a change; a second look settles it.
    int64_t instant = midnight - utcOffset(options, midnight);
    instant = midnight - utcOffset(options, instant);
    return instant;
}

void writeCard(const GeneratorOptions& options) {
    const int64_t steps = options.days * kStepsPerDay;
    std::vector<CardFile> cards = makeCardFiles(options);
    const int kindCount = static_cast<int>(cards.size());

    const Disturbances plan =
        planDisturbances(options.seed, steps, kindCount, options.repeats, options.gaps);
    StationState state = makeStationState(options.seed, options.imperial);
    const std::string dir = options.outdir + "/";

    const int64_t firstInstant = startInstant(options);
    StepTime previous;
    Reading reading;
    SlotValues slots;
    std::string monthName, yearName;
    int64_t namedDay = -1;     // the day of the console's clock that the names are for
    int64_t letterMonth = -1;  // YYYYMM of the month that goes on under letter B
    bool setBack = false;      // the console's clock has been set back

    for (int64_t step = 0; step < steps; ++step) {
        // The station lives in true local time; the files carry the console's clock.
        const int64_t instant = firstInstant + step * 300;
        const int64_t localSeconds = instant + utcOffset(options, instant);
        const StepTime local = wallClock(localSeconds, instant);
        setBack = setBack || (options.clockBackDay >= 0 && local.dayNumber >= options.clockBackDay);
        const StepTime time =
            setBack ? wallClock(localSeconds - options.clockBackDays * 86400, instant) : local;
        if (step == 0) previous = time;
        simulateStep(state, local, static_cast<int>(step), reading);
        fillSlots(reading, options.channels, slots);
        const int64_t monthKey = int64_t{time.date.year} * 100 + time.date.month;
        if (time.dayNumber != namedDay) {
            namedDay = time.dayNumber;
            yearName = std::to_string(time.date.year);
            monthName = yearName + twoDigits(time.date.month);
            const bool changeDay =
                time.dayNumber == options.letterChange || time.dayNumber == options.firmwareDay;
            if (changeDay && time.date.day > 1) letterMonth = monthKey;
        }
        const bool newFirmware = options.firmwareDay >= 0 ? time.dayNumber >= options.firmwareDay
                                                          : options.firmwareChange > 0 &&
                                                                monthKey >= options.firmwareChange;
        const bool newUnits = options.letterChange >= 0 && time.dayNumber >= options.letterChange;
        const char letter = monthKey == letterMonth ? 'B' : 'A';

        for (int kind = 0; kind < kindCount; ++kind) {
            const uint16_t bit = static_cast<uint16_t>(1u << kind);
            if ((plan.gapAt[step] & bit) != 0) continue;
            CardFile& card = cards[kind];
            const int64_t key =
                card.role == FileRole::kChannel ? time.date.year : monthKey * 26 + (letter - 'A');
            std::string path;
            if (card.periodKey != key)
                path = dir + fileName(card, options.gateway, yearName, monthName, letter);
            // The repeated line goes before rotation, into the file of the earlier time.
            const int lines = (plan.repeatAt[step] & bit) != 0 ? 2 : 1;
            for (int i = 0; i < lines; ++i) {
                const bool repeated = i == 0 && lines == 2;
                LineCursor line = repeated
                                      ? lineCursorFor(card, card.periodKey, card.path, card.changed)
                                      : lineCursorFor(card, key, path, newFirmware || newUnits);
                const FileLayout& layout = card.changed ? card.after : card.before;
                const StepTime& lineTime = repeated ? previous : time;
                putTime(line, lineTime, layout.dateSeparator);
                if (layout.plan.timestamp) {
                    *line.at++ = ',';
                    putUnsigned(line, static_cast<uint64_t>(secondsSince1970(lineTime)));
                }
                putColumns(line, layout.plan, slots);
                putLineEnd(line);
                finishLine(card, line);
            }
        }

        previous = time;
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

// "YYYY-MM" into YYYYMM.
bool parseMonth(std::string_view text, int64_t& month) {
    int64_t year, number;
    if (text.size() != 7 || text[4] != '-' || !parseWhole(text.substr(0, 4), 2000, 2999, year) ||
        !parseWhole(text.substr(5, 2), 1, 12, number)) {
        return false;
    }
    month = year * 100 + number;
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

// A zone of the system's zoneinfo, such as "Europe/Berlin"; a name that is not there would
// quietly give UTC.
bool isZoneName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find("..") != std::string_view::npos) {
        return false;
    }
    std::error_code error;
    return std::filesystem::is_regular_file("/usr/share/zoneinfo/" + std::string(name), error);
}

GeneratorOptions parseOptions(int argc, char** argv) {
    GeneratorOptions options;
    if (argc < 2 || argv[1][0] == '-') usageExit();
    options.outdir = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string_view flag = argv[i];
        bool* const onOff = flag == "--imperial"    ? &options.imperial
                            : flag == "--gateway"   ? &options.gateway
                            : flag == "--timestamp" ? &options.timestamp
                                                    : nullptr;
        if (onOff != nullptr) {
            *onOff = true;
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
        } else if (flag == "--firmware-change") {
            // A month, or a day within one.
            CivilDate day;
            if (value.size() == 10 && parseDate(value, day)) {
                options.firmwareDay = daysFromCivil(day);
                options.firmwareChange = int64_t{day.year} * 100 + day.month;
            } else {
                ok = parseMonth(value, options.firmwareChange);
            }
        } else if (flag == "--letter-change") {
            CivilDate day;
            ok = parseDate(value, day);
            options.letterChange = daysFromCivil(day);
        } else if (flag == "--time-zone") {
            ok = isZoneName(value);
            options.timeZone = value;
        } else if (flag == "--clock-back") {
            CivilDate day;
            const size_t colon = value.find(':');
            ok = colon != std::string_view::npos && parseDate(value.substr(0, colon), day) &&
                 parseWhole(value.substr(colon + 1), 1, 3650, options.clockBackDays);
            options.clockBackDay = daysFromCivil(day);
        } else {
            ok = false;
        }
        if (!ok) usageExit();
    }

    // File names must begin with "2": the last day has to fall before the year 3000.
    const int64_t first = daysFromCivil(options.start);
    const int64_t end = first + options.days;
    if (end > daysFromCivil({3000, 1, 1})) usageExit();
    // A change lies within the card, after its first day or month, where it shows.
    if (!options.gateway && (options.timestamp || options.letterChange >= 0)) usageExit();
    if (options.letterChange >= 0 &&
        (options.letterChange <= first || options.letterChange >= end)) {
        usageExit();
    }
    // The set-back clock must still give names that begin with "2".
    if (options.clockBackDay >= 0 &&
        (options.clockBackDay <= first || options.clockBackDay >= end ||
         options.clockBackDay - options.clockBackDays < daysFromCivil({2000, 1, 1}))) {
        usageExit();
    }
    if (options.firmwareChange > 0) {
        const CivilDate month{static_cast<int>(options.firmwareChange / 100),
                              static_cast<int>(options.firmwareChange % 100), 1};
        const int64_t change =
            options.firmwareDay >= 0 ? options.firmwareDay : daysFromCivil(month);
        if (options.gateway || change <= first || change >= end) usageExit();
    }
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
    if (!options.timeZone.empty()) {
        setenv("TZ", options.timeZone.c_str(), 1);
        tzset();
    }
    std::error_code error;
    std::filesystem::create_directories(options.outdir, error);
    if (error) cannotWrite(options.outdir);
    writeCard(options);
    return 0;
}
