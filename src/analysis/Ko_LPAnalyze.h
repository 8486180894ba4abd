#pragma once

// Linear prediction with coefficients from Burg's maximum-entropy method, for
// extrapolating a partial's frequency track. Work storage is kept per thread
// (in practice: the main thread's) and grows to the largest call seen; it is
// never shrunk, so steady use allocates nothing.
//
// Coefficient convention: with p coefficients d[0..p-1] and mean mu,
//   y[t] - mu ~ sum_{i=1..p} d[i-1] * (y[t-i] - mu).

// Burg's method on data[0..n-1] with `mean` removed, into d[0..p-1]; needs
// 1 <= p < n. `meanSquare` receives the residual's mean square. The three work
// arrays hold n, n and p floats. Returns false, with d unusable, when some
// stage's denominator is 0 (the residual has vanished: a constant or
// perfectly predictable track) or when p is out of range.
bool memcof(const float* data, int n, float* d, int p, float* meanSquare, float* forward,
            float* backward, float* previous, float mean);

// memcof with the shared work storage.
bool LP_Analyze(const float* data, int n, float* d, int p, float mean);

// Writes k values extrapolated past data[0..n-1] (n >= p) into out[0..k-1];
// the second and later predictions build on the earlier ones.
void LP_PredictN(const float* data, int n, const float* d, int p, float* out, int k, float mean);
