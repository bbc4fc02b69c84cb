#pragma once
// Login state and company profile shared by every store and window of the program.
// Set at login (and by the company window); read everywhere.
#include <QString>
#include <QStringList>

inline int CurrentUserID = 0;
inline QString CurrentUserName;
inline QString CurrentUserPwd;      // MD5 text of the password
inline int CurrentUserType = 0;     // 1 administrator, 2 may work on others' enquiries, 0 ordinary
inline QStringList UserRightList;   // function privilege keys
inline QStringList DataRightList;   // data privilege codes

inline QString CompanyName;
inline QString CompanyEngName;
inline QString CompanyCode;
inline QString CompanyAddress;
inline QString CompanyTel;
inline QString CompanyFax;
inline QString CompanyEmail;
inline QString CompanyWeb;
inline QString SellOrderSign = QStringLiteral("CK");
inline QString SellFootText;
inline bool SellShowLines = true;

// Puts every login-state value back to what it is before anyone logged in.
void ResetLoginState();
