#pragma once
// Notices for users (table noticeinfo) and the reminder list that the main
// window shows every few seconds.
#include "model/modelnotice.h"

class BllNotice
{
public:
    // The reminder list of a user, at most 30 rows (10 of each kind):
    // - the user's notices (replies to quotations, enquiries received), newest first;
    // - unfinished enquiries, newest first;
    // - sales orders not fully paid whose payment date is before the start of
    //   the day three days after today (due within three days or overdue),
    //   the earliest due first.
    // An administrator sees every enquiry and sales order; anybody else only
    // the enquiries he added or last changed and the sales orders he added.
    // ok (when given) tells whether the query ran.
    TModelReminderList GetReminders(int userId, bool administrator, const QDate &today, bool *ok = nullptr) const;

    // Stores a notice (a new GUID when it has none; the time of the call when
    // it has no time).
    bool AddNotice(const TModelNotice &value) const;
    bool DelNotice(const QString &noticeguid) const;

    // Rows of one list kind.
    static constexpr int RowsPerKind = 10;
    // "报价回复" for 4, "发来询价" for 6, empty otherwise.
    static QString NoticeTypeText(int noticetype);
};
