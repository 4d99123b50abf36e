#pragma once
// RSA encryption of a controller lock code.
//
// A controller hands out a public key as a text "e n" (two decimal numbers,
// exponent first, separated by one blank). The lock code is encrypted one
// character at a time; each character c becomes one block of the cipher text:
//   '+'  two decimal digits k  then the k decimal digits of c^e mod n,
//   least significant digit first.
// This is the text the controller's lock and unlock services decode.
//
// The functions are reentrant; the key-length setting of RsaSetPswBufLen is
// kept per thread.

#include <cstdint>

namespace rsakit {

// Sizes the controller side relies on. They travel on the wire or bound
// buffers that the caller owns, so they are fixed here, once.
constexpr int kKeyTextMax = 100;     // longest key text, NUL not counted
constexpr int kKeyWords = 100;       // words of one loaded key number
constexpr int kKeyDigitsMax = 98;    // digits one key number may have
constexpr int kKeySignSlot = 98;     // word holding the sign character
constexpr int kKeyCountSlot = 99;    // word holding the digit count
constexpr int kCipherTextMax = 200;  // cipher text buffer, NUL included

} // namespace rsakit

// Tells RsaLoadKey how many bytes of the next key text are valid (the length
// a controller reports with its key, NUL included). 0 or more than
// kKeyTextMax means "up to kKeyTextMax". Returns the length now in force.
int RsaSetPswBufLen(std::uint16_t keyLen);

// Parses "e n" into two digit arrays of kKeyWords words each: A holds e, B
// holds n, decimal digits least significant first, the sign character in
// word 98 and the digit count in word 99. Returns 0, or -1 when the text is
// not a usable key (then A and B are zero-filled).
int RsaLoadKey(const char* keyText, std::int32_t A[rsakit::kKeyWords], std::int32_t B[rsakit::kKeyWords]);

// Encrypts the NUL-terminated code with the key loaded into A and B and writes
// the NUL-terminated cipher text to out (at least kCipherTextMax bytes).
// Returns the length of the text, or -1 when the key is unusable, a character
// is not below n, or the text would not fit (out then holds "").
int RsaEncrypt(const char* code, const std::int32_t* A, const std::int32_t* B, char* out);
