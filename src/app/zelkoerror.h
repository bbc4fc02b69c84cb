#pragma once
#include <QString>
#include <stdexcept>

// The exception the program raises with a user-readable text of its own
// ("数值过大!", "已经达到最大限度不允许在添加新的QUERY", ...).
class ZelkoError : public std::runtime_error
{
public:
    explicit ZelkoError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }
private:
    QString m_message;
};
