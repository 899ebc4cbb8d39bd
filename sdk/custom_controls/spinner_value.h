#pragma once

// The value of a spinner, free of any window: limits, step, clamping, and its
// text in a linked edit field.

#include <optional>
#include <string>

namespace hostsdk::controls {

class SpinnerValue {
  public:
    // Integer values are whole numbers and step by 1; float values step by the
    // scale.
    void SetInteger(bool integer);
    bool Integer() const { return integer_; }

    // Limits in either order; `limitCurrent` also clamps the current value.
    // True when the current value changed.
    bool SetLimits(double minimum, double maximum, bool limitCurrent);
    double Minimum() const { return minimum_; }
    double Maximum() const { return maximum_; }

    // Scales of zero or less, or not finite, are ignored.
    void SetScale(double scale);
    double Step() const { return integer_ ? 1.0 : scale_; }

    // Sets the value, rounded when integer and clamped to the limits; true when
    // it changed.
    bool Set(double value);
    // Sets the value as the program gives it, rounded when integer but not
    // clamped: a stored value outside the limits is shown and kept as it is
    // until the user changes it.
    bool SetAsGiven(double value);
    double Value() const { return value_; }
    int IntValue() const;
    float FloatValue() const { return static_cast<float>(value_); }

    // The value as the linked edit field shows it: integers plainly, floats
    // with up to three decimals and at least one.
    std::string Text() const;

    // A number typed by the user (surrounding blanks allowed), or nothing.
    static std::optional<double> Parse(const char* text);

  private:
    double Normalized(double value) const;
    bool Take(double next);

    bool integer_ = false;
    double minimum_ = 0.0;
    double maximum_ = 100.0;
    double scale_ = 0.1;
    double value_ = 0.0;
};

} // namespace hostsdk::controls
