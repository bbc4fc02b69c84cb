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
};
