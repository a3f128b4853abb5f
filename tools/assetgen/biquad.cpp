/*
 * Turns a cutoff and a Q into the five coefficients of a second-order filter and runs float
 * samples through it. The factories build the coefficients from shared terms, and the constructor
 * divides them by a0 so that process needs no division. The last two inputs and outputs are the
 * only running state, so samples must be fed in order.
 */
#include "tools/assetgen/biquad.hpp"

#include <cmath>

#include "tools/assetgen/sound.hpp"

namespace assetgen {

namespace {

struct Terms {
    double w, cosw, alpha;
};

// Needs a q other than zero. At a quarter of the sample rate w is pi / 2, so cosw is 0 and alpha
// is 1 / (2q).
Terms terms(double hz, double q) {
    const double w = 2.0 * M_PI * hz / Sound::RATE;
    return {w, std::cos(w), std::sin(w) / (2.0 * q)};
}

}  // namespace

Biquad::Biquad(double b0, double b1, double b2, double a0, double a1, double a2)
    : b0_(static_cast<float>(b0 / a0)),
      b1_(static_cast<float>(b1 / a0)),
      b2_(static_cast<float>(b2 / a0)),
      a1_(static_cast<float>(a1 / a0)),
      a2_(static_cast<float>(a2 / a0)) {}

Biquad Biquad::lowPass(double hz, double q) {
    const Terms t = terms(hz, q);
    return {(1 - t.cosw) / 2, 1 - t.cosw, (1 - t.cosw) / 2, 1 + t.alpha, -2 * t.cosw, 1 - t.alpha};
}

Biquad Biquad::highPass(double hz, double q) {
    const Terms t = terms(hz, q);
    return {(1 + t.cosw) / 2, -(1 + t.cosw), (1 + t.cosw) / 2,
            1 + t.alpha,      -2 * t.cosw,   1 - t.alpha};
}

Biquad Biquad::bandPass(double hz, double q) {
    const Terms t = terms(hz, q);
    return {t.alpha, 0, -t.alpha, 1 + t.alpha, -2 * t.cosw, 1 - t.alpha};
}

Biquad Biquad::withStateOf(const Biquad& other) const {
    Biquad b = *this;
    b.x1_ = other.x1_;
    b.x2_ = other.x2_;
    b.y1_ = other.y1_;
    b.y2_ = other.y2_;
    return b;
}

float Biquad::process(float x) {
    const float y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    // The older value moves first; the other order would lose it.
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
}

// The first pass drops its output and leaves the data untouched, so the second filters the
// original samples.
void Biquad::processLoop(float* data, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        process(data[i]);
    }
    for (std::size_t i = 0; i < n; ++i) {
        data[i] = process(data[i]);
    }
}

void Biquad::processOnce(float* data, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        data[i] = process(data[i]);
    }
}

}  // namespace assetgen
