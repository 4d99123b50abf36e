#pragma once
// The security configuration of one OPC UA server: the certificate it
// presents, the policies and modes it offers, the client certificates it
// trusts, the ways of user authentication it accepts, its users and its
// application name. Passwords are never kept: a user carries a salt and the
// SHA-256 digest of salt and password, from which the controller's password
// file is built.

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class COPCUA_Server;
class QDataStream;

struct OpcuaUserEntry {
    QString name;    // as typed
    QString salt;    // 32 letters and digits
    QString digest;  // 64 lower-case hex digits: SHA-256 of the Latin-1 bytes of salt + password
};

class COPCUASecurityData : public QObject {
    Q_OBJECT
public:
    // Indices of securityFlags.
    enum Flag {
        PolicyNone = 0,
        PolicyBasic256Sha256 = 3,
        PolicyAes128Sha256RsaOaep = 4,
        PolicyAes256Sha256RsaPss = 5,
        VisitorAuth = 6,
        UserAuth = 7,
        LogState = 9,
    };
    static constexpr int kFlagCount = 12;
    static constexpr int kAppNameLength = 32;

    // The defaults; the application name from the owner's controller and
    // display name; the oldest usable certificate of the certificate folder
    // as server certificate (added to the station's store).
    explicit COPCUASecurityData(COPCUA_Server* owner);
    ~COPCUASecurityData() override;

    // The project stream block (the server reads it from version 57 on).
    // load first takes out of the station's store the certificate the
    // constructor put there. Both answer 0.
    virtual int load(QDataStream& s);
    virtual int save(QDataStream& s);

    QString getServerCertName() const { return m_serverCertName; }
    void setServerCertName(const QString& name) { m_serverCertName = name; }
    quint8 flag(int index) const { return index >= 0 && index < kFlagCount ? m_securityFlags[index] : 0; }
    // Flags 0-5, 6-8 and 9-11: the payloads of download blocks 5, 6 and 8.
    QByteArray getPolicyBytes() const;
    QByteArray getAuthBytes() const;
    QByteArray getLogBytes() const;
    // Sets or clears bit mask (1 Sign, 2 SignAndEncrypt; 1 for policy None)
    // of the policy byte 0, 3, 4 or 5; other indices change nothing.
    void setPolicyBit(int index, quint8 mask, bool on);
    // 1 or 0; true when the value changed.
    bool setVisitorAuth(bool on);
    bool setUserAuth(bool on);
    bool visitorAuth() const { return m_securityFlags[VisitorAuth] != 0; }
    bool userAuth() const { return m_securityFlags[UserAuth] != 0; }

    QStringList getTrustedClientCerts() const { return m_trustedClientCerts; }
    // Appends the name unless it is listed (exact).
    void addTrustedClientCert(const QString& name);
    // Removes the first equal name.
    void removeTrustedClientCert(const QString& name);

    // By upper-cased user name, ascending.
    QMap<QString, OpcuaUserEntry> getUsers() const { return m_users; }
    // The user names as typed, in display order (empty for users read from
    // a stream before version 59).
    QStringList getUserNames() const { return m_userNames; }
    bool hasUser(const QString& name) const { return m_users.contains(name.toUpper()); }
    // A new salt and the digest of salt and password under the upper-cased
    // name; the name joins the display list. When no salt can be drawn,
    // nothing changes.
    void addUser(const QString& name, const QString& password);
    // A new salt and digest for the user's new password (nothing without the
    // user or a salt).
    void setUserPassword(const QString& name, const QString& password);
    bool passwordMatches(const QString& name, const QString& password) const;
    // Moves the user (salt and digest along) to the new name; the display
    // list keeps its order. Nothing for equal names or an empty new name.
    void renameUser(const QString& oldName, const QString& newName);
    void removeUser(const QString& name);

    QString getAppName() const { return m_appName; }
    void setAppName(const QString& name) { m_appName = name; }

    // 64 lower-case hex digits of SHA-256 over the Latin-1 bytes of
    // salt + password.
    static QString digestOf(const QString& salt, const QString& password);
    // Where salts come from (CoreFunc::RandomSalt32 unless a test sets one);
    // an empty answer means no salt could be drawn. Null puts the default
    // back.
    using SaltSource = QString (*)();
    static void setSaltSource(SaltSource source);

private:
    static QString drawSalt();
    void findDefaultServerCert();

    QString m_serverCertName;
    quint8 m_securityFlags[kFlagCount] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0};
    QStringList m_trustedClientCerts;
    QMap<QString, OpcuaUserEntry> m_users;
    QStringList m_userNames;
    QString m_appName;
    // The certificate the constructor added to the station's store (empty:
    // none, or the store had it already); load takes out only this one, so a
    // certificate the project's own store holds stays.
    QString m_addedCert;
};
