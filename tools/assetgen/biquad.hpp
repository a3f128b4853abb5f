#pragma once

#include <cstddef>

namespace assetgen {

// A second-order filter (the usual cookbook forms) for shaping noise and tones.
class Biquad {
public:
    static Biquad lowPass(double hz, double q = 0.707);
    static Biquad highPass(double hz, double q = 0.707);
    static Biquad bandPass(double hz, double q);

    // This filter's coefficients with the running state of `other`: a filter whose settings
    // change while it plays (a sweep) without a click at each change.
    Biquad withStateOf(const Biquad& other) const;

    float process(float x);
    // Filters a loop in place as a loop: a first pass settles the filter's state on the sound's
    // tail, so the filtered end runs on into the filtered start without a step.
    void processLoop(float* data, std::size_t n);
    // Filters a sound that starts and ends in silence.
    void processOnce(float* data, std::size_t n);

private:
    Biquad(double b0, double b1, double b2, double a0, double a1, double a2);

    float b0_, b1_, b2_, a1_, a2_;
    float x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

}  // namespace assetgen
