#include "rsakit/RsaKit.h"

#include <openssl/bn.h>

#include <cstring>
#include <memory>
#include <string>

using rsakit::kCipherTextMax;
using rsakit::kKeyCountSlot;
using rsakit::kKeyDigitsMax;
using rsakit::kKeySignSlot;
using rsakit::kKeyTextMax;
using rsakit::kKeyWords;

namespace {

thread_local int t_keyTextLen = kKeyTextMax;

struct BnFree { void operator()(BIGNUM* b) const { BN_free(b); } };
struct CtxFree { void operator()(BN_CTX* c) const { BN_CTX_free(c); } };
using Bn = std::unique_ptr<BIGNUM, BnFree>;

// Stores a decimal text (most significant digit first, no leading zeros) into
// a key word array.
bool storeNumber(const std::string& digits, std::int32_t* words)
{
    if (digits.empty() || static_cast<int>(digits.size()) > kKeyDigitsMax)
        return false;
    std::memset(words, 0, sizeof(std::int32_t) * kKeyWords);
    const int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i)
        words[i] = digits[n - 1 - i] - '0';
    words[kKeySignSlot] = '+';
    words[kKeyCountSlot] = n;
    return true;
}

// Reads a key word array back into a big number; refuses anything that
// RsaLoadKey would not have written.
Bn loadNumber(const std::int32_t* words)
{
    if (!words)
        return nullptr;
    const int n = words[kKeyCountSlot];
    if (n < 1 || n > kKeyDigitsMax || words[kKeySignSlot] != '+')
        return nullptr;
    std::string text;
    text.reserve(n);
    for (int i = n - 1; i >= 0; --i) {
        if (words[i] < 0 || words[i] > 9)
            return nullptr;
        text.push_back(static_cast<char>('0' + words[i]));
    }
    BIGNUM* bn = nullptr;
    if (BN_dec2bn(&bn, text.c_str()) != n)
        return nullptr;
    return Bn(bn);
}

std::string stripZeros(const std::string& s)
{
    const auto first = s.find_first_not_of('0');
    return first == std::string::npos ? std::string("0") : s.substr(first);
}

} // namespace

int RsaSetPswBufLen(std::uint16_t keyLen)
{
    t_keyTextLen = (keyLen == 0 || keyLen > kKeyTextMax) ? kKeyTextMax : keyLen;
    return t_keyTextLen;
}

int RsaLoadKey(const char* keyText, std::int32_t A[kKeyWords], std::int32_t B[kKeyWords])
{
    if (!A || !B)
        return -1;
    std::memset(A, 0, sizeof(std::int32_t) * kKeyWords);
    std::memset(B, 0, sizeof(std::int32_t) * kKeyWords);
    if (!keyText)
        return -1;

    const std::string text(keyText, strnlen(keyText, static_cast<size_t>(t_keyTextLen)));
    // "e n": digits, one blank, digits; nothing else.
    const auto blank = text.find(' ');
    if (blank == std::string::npos)
        return -1;
    const std::string e = text.substr(0, blank);
    const std::string n = text.substr(blank + 1);
    auto allDigits = [](const std::string& s) {
        return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
    };
    if (!allDigits(e) || !allDigits(n))
        return -1;
    const std::string e0 = stripZeros(e);
    const std::string n0 = stripZeros(n);
    // A modulus of 0 or 1 encrypts nothing; an exponent of 0 maps every
    // character to 1.
    if (e0 == "0" || n0 == "0" || n0 == "1" || !storeNumber(e0, A) || !storeNumber(n0, B)) {
        std::memset(A, 0, sizeof(std::int32_t) * kKeyWords);
        std::memset(B, 0, sizeof(std::int32_t) * kKeyWords);
        return -1;
    }
    return 0;
}

int RsaEncrypt(const char* code, const std::int32_t* A, const std::int32_t* B, char* out)
{
    if (!out)
        return -1;
    out[0] = '\0';
    if (!code)
        return -1;
    Bn e = loadNumber(A);
    Bn n = loadNumber(B);
    std::unique_ptr<BN_CTX, CtxFree> ctx(BN_CTX_new());
    Bn c(BN_new());
    Bn r(BN_new());
    if (!e || !n || !ctx || !c || !r)
        return -1;

    std::string cipher;
    for (const char* p = code; *p; ++p) {
        const auto ch = static_cast<unsigned char>(*p);
        if (!BN_set_word(c.get(), ch) || BN_cmp(c.get(), n.get()) >= 0)
            return -1;
        if (!BN_mod_exp(r.get(), c.get(), e.get(), n.get(), ctx.get()))
            return -1;
        char* dec = BN_bn2dec(r.get());
        if (!dec)
            return -1;
        std::string digits(dec);
        OPENSSL_free(dec);
        const int k = static_cast<int>(digits.size());
        if (k > 99)
            return -1;
        cipher.push_back('+');
        cipher.push_back(static_cast<char>('0' + k / 10));
        cipher.push_back(static_cast<char>('0' + k % 10));
        cipher.append(digits.rbegin(), digits.rend());
        if (static_cast<int>(cipher.size()) >= kCipherTextMax)
            return -1;
    }
    std::memcpy(out, cipher.c_str(), cipher.size() + 1);
    return static_cast<int>(cipher.size());
}
