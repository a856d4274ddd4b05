/*
 * Wraps libsodium's Argon2 password hashing. Each entry point first makes sure the library was
 * initialised once for the process, converts the text to UTF-8, and wipes that copy after use.
 * VerifyPassword() passes the library only a hash that IsPasswordHash() accepts, copied into a
 * zeroed buffer of the library's full string size.
 */
#include "PasswordHash.h"

#include "Secrets.h"

#include <cstring>
#include <mutex>
#include <sodium.h>

namespace {
bool sodiumReady()
{
    static std::once_flag once;
    static bool ready = false;
    // call_once makes concurrent first uses initialise exactly once; a failed initialisation stays
    // false for the process, so every later hash or verification fails.
    std::call_once(once, [] { ready = sodium_init() >= 0; });
    return ready;
}
} // namespace

QString HashPassword(const QString& password)
{
    if (!sodiumReady())
        return QString();
    QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const bool hashed = crypto_pwhash_str_alg(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                                              crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                                              crypto_pwhash_ALG_ARGON2ID13) == 0;
    WipeSecret(utf8);
    return hashed ? QString::fromLatin1(out) : QString();
}

bool VerifyPassword(const QString& hash, const QString& password)
{
    if (!sodiumReady() || !IsPasswordHash(hash))
        return false;
    // The hash goes in a buffer of the full size the library may read.
    char h[crypto_pwhash_STRBYTES] = {};
    const QByteArray latin = hash.toLatin1();
    std::memcpy(h, latin.constData(), size_t(latin.size()));
    QByteArray utf8 = password.toUtf8();
    const bool match = crypto_pwhash_str_verify(h, utf8.constData(), static_cast<unsigned long long>(utf8.size())) == 0;
    WipeSecret(utf8);
    return match;
}

bool IsPasswordHash(const QString& text)
{
    // Being strictly shorter than the buffer leaves room for the terminating zero that the copy in
    // VerifyPassword() relies on.
    return text.size() < crypto_pwhash_STRBYTES &&
           (text.startsWith(QLatin1String("$argon2id$")) || text.startsWith(QLatin1String("$argon2i$")));
}

bool ConstantTimeEquals(const QString& a, const QString& b)
{
    QByteArray x = a.toUtf8();
    QByteArray y = b.toUtf8();
    const bool equal =
        x.size() == y.size() && sodium_memcmp(x.constData(), y.constData(), static_cast<size_t>(x.size())) == 0;
    WipeSecret(x);
    WipeSecret(y);
    return equal;
}
