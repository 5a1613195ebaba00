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

private:
    int n_;
    std::vector<double> cosine_, sine_;
    // Where each run of four outputs of the bit-reversal reordering reads (the reversal of 4g), and a
    // copy of the input for it to read from.
    std::vector<int> quads_;
    std::vector<double> copy_;
    // Block b's twiddle in every pass: cos, sin and -sin of the bit-reversed b.
    std::vector<double> blockCos_, blockSin_, blockNegSin_;
};
