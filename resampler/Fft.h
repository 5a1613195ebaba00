// Radix-2 FFT and its inverse over separate real and imaginary arrays, with tables made once per size.
#pragma once

#include <vector>

// cosine[j] = cos(2 pi j / n), sine[j] = sin(2 pi j / n), with the quarter points exact.
void make_twiddles(int n, std::vector<double>& cosine, std::vector<double>& sine);

// Transforms of one power-of-two size; the tables are made once, and a transform allocates nothing.
class Fft {
public:
    explicit Fft(int n);

    int Size() const { return n_; }
    // The tables of make_twiddles for this size.
    const std::vector<double>& Cosine() const { return cosine_; }
    const std::vector<double>& Sine() const { return sine_; }

    // In place: X[k] = sum over m of x[m] e^(+2 pi i k m / n), unscaled, in natural order.
    void Forward(double* re, double* im);
    // Undoes Forward (scaled by 1/n).
    void Inverse(double* re, double* im);

    // Whether transforms may take four lanes where the processor has them (the default); off, every
    // processor takes the two-lane path, which must give the same bits.
    static void AllowFourLanes(bool allowed);

private:
    // One direction's twiddles: block b's of every pass (cos, sin of the bit-reversed b; the inverse
    // negates sin), and those of the first two passes in the order those read the input.
    struct Twiddles {
        std::vector<double> blockCos, blockSin;
        std::vector<double> firstCos[3], firstSin[3];
    };
    void Transform(double* re, double* im, const Twiddles& twiddles);

    int n_;
    std::vector<double> cosine_, sine_;
    // The reordering and the first two passes make runs of four outputs; the run made from inputs r,
    // r + n/4, r + n/2 and r + 3n/4 is run group_[r] (group_[r] is the bit reversal of r). A copy of the
    // input is kept to read from.
    std::vector<int> group_;
    std::vector<double> copy_;
    Twiddles forward_, inverse_;
};
