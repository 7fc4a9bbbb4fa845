#pragma once
// The values the graph window lets the user change while the curve follows (the initial values
// and the parameters the equations use), without widgets: the range of each slider, the value
// at each slider position, and writing the values back into the system's file.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sysdesc/dynsys.h"

namespace dovev {

// One value a slider moves: the initial value of Y`Number` or the parameter C`Number`.
struct TLiveValue {
    enum TKind { lvInitial, lvParameter };
    TKind Kind = lvParameter;
    int Number = 0;

    std::string Name() const;  // "Y1", "C3"
    double Of(const TDynSys& sys) const;
    double& Of(TDynSys& sys) const;
    bool operator==(const TLiveValue&) const = default;
};

// The parameters that occur in a right-hand side, as 1-based numbers in order.
std::vector<int> UsedParameters(const TDynSys& sys);

// Y1..Yn, then the parameters the equations use.
std::vector<TLiveValue> LiveValues(const TDynSys& sys);

// The values between the two ends of a slider; Lo < Hi, both finite.
struct TSliderRange {
    double Lo = 0;
    double Hi = 0;
    // Positive values over a decade or more move by equal ratios, not by equal steps: on
    // 0.01 .. 100 each decade gets a quarter of the slider.
    bool Log() const { return Lo > 0 && Hi / Lo >= 10; }
};

// The positions of a slider, 0 .. SliderSteps.
inline constexpr int SliderSteps = 1000;

// Half the value either side of it (each end rounded to six digits), -1 .. 1 around 0.
TSliderRange DefaultRange(double value);
// The range with these ends, or nothing when they are not two finite numbers with lo < hi.
std::optional<TSliderRange> MakeRange(double lo, double hi);
// The range widened to hold `value` (a value typed beyond an end).
TSliderRange RangeHolding(const TSliderRange& range, double value);

// The value at a slider position: rounded to the fewest significant digits that still tell
// neighbouring positions apart, so that what is shown is short and the file stores it exactly.
double SliderValue(const TSliderRange& range, int position);
// The position nearest to `value`; an end for a value beyond it.
int SliderPosition(const TSliderRange& range, double value);

// True when the file's 15-digit number field reads back as exactly `value`.
bool StoredExactly(double value);

// `value` rounded to `digits` significant decimal digits (1..15).
double RoundToDigits(double value, int digits);

// The message (translated) naming the first of `values` whose value in `shown` the file cannot
// store exactly as shown; empty when it stores them all.
std::string UnstorableMessage(const TDynSys& shown, const std::vector<TLiveValue>& values);

// Writes the values `shown` holds for `values` into the system file `path`, through the same
// one-step replace the editor's save uses. The file is read again first and must still hold
// the system being shown (the same equations), and every value must be one the file stores
// exactly as shown; otherwise nothing is written and `error` (translated) says why. All the
// rest of the file stays byte for byte when the file is as this program writes it. A file in
// another form (written by hand, or holding what the reader leaves out) would change beyond
// its values: it is written only when `rewriteAgreed` says yes, and is left alone with an
// empty `error` when it says no or is not given.
bool SaveLiveValues(const std::string& path, const TDynSys& shown,
                    const std::vector<TLiveValue>& values, std::string& error,
                    const std::function<bool()>& rewriteAgreed = {});

}  // namespace dovev
