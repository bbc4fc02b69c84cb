#pragma once
// Notices for a user (table noticeinfo) and the rows of the reminder list.
#include <QDateTime>
#include <QList>
#include <QString>

struct TModelNotice {
    QString noticeguid;
    QString title;
    QString message;            // GUID of the quotation the notice is about
    QDateTime createtime;
    int receuserid = 0;
    int noticetype = 0;         // 4 reply to a quotation, 6 enquiry received
};

// One line of the reminder list: a notice, an unquoted enquiry or a sales
// order waiting for its money.
struct TModelReminder {
    QString tmpguid;            // key of the row it comes from
    QString title;
    QString message;            // GUID of the quotation or the sales order
    QString msgtype;
    QDateTime createtime;
    int noticetype = 0;         // 3 enquiry, 4 reply, 5 sales order, 6 enquiry received
};

using TModelReminderList = QList<TModelReminder>;
