#pragma once
// The one row of Companys: the company's own profile as the sales documents use it.
#include <QByteArray>
#include <QString>

struct TModelCompany {
    int CompanyID = 0;
    QString CompanyEngName;
    QString Linkman;
    QString Postcode;
    QString MysellSign;         // prefix of sales order numbers; empty: "CK"
    QString SELLFOOT;           // footer of printed sales orders; empty: the default footer
    QString SELLDISPLINE;       // "1": sales orders are printed with lines
    QByteArray LogoImg;         // logo printed on documents
    // The profile printed on documents and used by quotations; setting.ini,
    // section "company", overrides each value it holds.
    QString CompanyName;        // Chinese name
    QString CompanyCode;        // the company's own code in quotations
    QString CompanyAddress;
    QString CompanyTel;
    QString CompanyFax;
    QString CompanyEmail;
    QString CompanyWeb;
};
