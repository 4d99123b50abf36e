/*
 * Checks the 16-byte password digest of CoreFunc: GetPassword128 creates it, and
 * checkPasswdWithEncrypt128 compares a password with a stored one. digestOf and hex carry most
 * cases, turning bytes into a digest and the digest into comparable text.
 */
#include <corefunc/CoreFunc.h>

#include <base/Local8.h>

#include <gtest/gtest.h>

#include <array>

namespace {

using Digest = std::array<unsigned char, 16>;

Digest digestOf(const QByteArray& bytes)
{
    Digest d;
    // Filling the buffer first makes bytes that GetPassword128 leaves unwritten show up as aa in
    // the hex text.
    d.fill(0xAA);
    CoreFunc::GetPassword128(bytes.constData(), bytes.size(), d.data());
    return d;
}

QByteArray hex(const Digest& d)
{
    return QByteArray(reinterpret_cast<const char*>(d.data()), int(d.size())).toHex();
}

}  // namespace

// Expected values computed independently with the openssl command
//   openssl kdf -keylen 16 -kdfopt digest:SHA256 -kdfopt pass:secret1
//       -kdfopt salt:VP-POU-1 -kdfopt iter:20000 PBKDF2
// (the GBK password given as -kdfopt hexpass:c3dcc2eb616263).
TEST(PasswordDigest, KnownAnswers)
{
    struct Case {
        QByteArray password;
        const char* digestHex;
    };
    const Case cases[] = {
        {"secret1", "be94afc945b17d58914f1198a5c37093"},
        {vp::local8::encode(QString::fromUtf8("密码abc")), "dd184649507796f15d2d76f7ca5fa72d"},
    };
    // A failure prints the password as hex, since GBK bytes may not be readable in the test
    // output.
    for (const Case& c : cases)
        EXPECT_EQ(hex(digestOf(c.password)), QByteArray(c.digestHex)) << c.password.toHex().constData();
}

TEST(PasswordDigest, EmptyPasswordIsSixteenZeroBytes)
{
    const Digest empty = digestOf(QByteArray());
    EXPECT_EQ(hex(empty), QByteArray(32, '0'));
    EXPECT_TRUE(CoreFunc::isEncrypt128FromEmptyPasswd(empty.data(), 16));
    EXPECT_TRUE(CoreFunc::checkPasswdWithEncrypt128("", empty.data(), 16));
    EXPECT_TRUE(CoreFunc::checkPasswdWithEncrypt128(nullptr, empty.data(), 16));
    EXPECT_FALSE(CoreFunc::checkPasswdWithEncrypt128("secret1", empty.data(), 16));
}

// Letter case and every character count: "Secret1" and "secret" both fail against the digest of
// "secret1". The last argument is the size of the digest, not of the password.
TEST(PasswordDigest, CheckAgainstAStoredDigest)
{
    const Digest stored = digestOf("secret1");
    EXPECT_FALSE(CoreFunc::isEncrypt128FromEmptyPasswd(stored.data(), 16));
    EXPECT_TRUE(CoreFunc::checkPasswdWithEncrypt128("secret1", stored.data(), 16));
    EXPECT_FALSE(CoreFunc::checkPasswdWithEncrypt128("Secret1", stored.data(), 16));
    EXPECT_FALSE(CoreFunc::checkPasswdWithEncrypt128("secret", stored.data(), 16));
    EXPECT_FALSE(CoreFunc::checkPasswdWithEncrypt128("", stored.data(), 16));
    // Only 16-byte digests are ever compared.
    EXPECT_FALSE(CoreFunc::checkPasswdWithEncrypt128("secret1", stored.data(), 15));
    EXPECT_FALSE(CoreFunc::checkPasswdWithEncrypt128("secret1", nullptr, 16));
    EXPECT_FALSE(CoreFunc::isEncrypt128FromEmptyPasswd(nullptr, 16));
}

TEST(PasswordDigest, LengthArgumentDecidesTheBytes)
{
    // A GBK password is digested over its bytes, not over a UTF-8 form.
    const QByteArray gbk = vp::local8::encode(QString::fromUtf8("密码abc"));
    const Digest d = digestOf(gbk);
    EXPECT_TRUE(CoreFunc::checkPasswdWithEncrypt128(gbk.constData(), d.data(), 16));
    // The same characters give different bytes in UTF-8, and therefore a different digest, so
    // callers must encode a password the same way when setting and checking it.
    EXPECT_FALSE(CoreFunc::checkPasswdWithEncrypt128("密码abc", d.data(), 16));  // UTF-8 source text
    Digest prefix;
    // Length 6 leaves out the final 1, so the digest must equal that of "secret".
    CoreFunc::GetPassword128("secret1", 6, prefix.data());
    EXPECT_EQ(hex(prefix), hex(digestOf("secret")));
}
