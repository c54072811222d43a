#pragma once
#include <QString>

class Connection;

// The company's particulars: the one SysInfo row.
struct CompanyRecord {
    QString code;       // F_Code, company name
    QString address;    // F_Name (10 characters)
    QString manager;    // F_Manager
    QString phone;      // F_Phone
    QString handPhone;  // F_HandPhone
    QString homePage;   // F_Homepage
    QString email;      // F_Email
    QString enroler;    // F_Enroler
    QString profile;    // F_Mem

    // The stored row; all empty without one. Throws DbError.
    static CompanyRecord load(Connection& c);
    // Stores the values trimmed, into the existing row or a new one when there
    // is none. Throws DbError (an over-long value) with nothing changed.
    void save(Connection& c) const;
};

namespace CompanyInfo {
// The address a home page text opens: "http://" in front unless it names its
// scheme; empty for a blank text.
QString HomePageUrl(const QString& text);
// The address test that lets a double click write a mail.
bool IsEmailAddress(const QString& text);
}
