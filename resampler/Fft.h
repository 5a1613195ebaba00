// Radix-2 FFT and its inverse over separate real and imaginary arrays, with precomputed twiddles.
#pragma once

#include <vector>

// cosine[j] = cos(2 pi j / n), sine[j] = sin(2 pi j / n), with the quarter points exact.
void make_twiddles(int n, std::vector<double>& cosine, std::vector<double>& sine);

// In place, n a power of two: X[k] = sum over m of x[m] e^(+2 pi i k m / n), unscaled, in natural order.
void fft_forward(double* re, double* im, int n, const double* cosine, const double* sine);

// Undoes fft_forward made with the same tables (scaled by 1/n).
void fft_inverse(double* re, double* im, int n, const double* cosine, const double* sine);
