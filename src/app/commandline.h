#pragma once
// The command line of the programs (Zelko, Update, velreport-render,
// velreport-design): --help and --version answered on the terminal before a
// display is needed, unknown options refused with the usage text. Header
// only, since the small programs link nothing of the main program.
#include "app/chineseui.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

namespace CommandLine {

// Qt's own options (-platform offscreen, -style ...) belong to the
// application object; they are known here only so that they are not taken
// for errors, and left out of the usage text.
inline void addQtOptions(QCommandLineParser &parser)
{
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const char *name : {"platform", "platformpluginpath", "platformtheme", "plugin", "qmljsdebugger",
                             "qwindowgeometry", "qwindowicon", "qwindowtitle", "session", "style", "stylesheet",
                             "display", "geometry"}) {
        QCommandLineOption qt(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        qt.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(qt);
    }
    for (const char *name : {"reverse", "widgetcount", "nograb", "dograb", "sync"}) {
        QCommandLineOption qt(QString::fromLatin1(name));
        qt.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(qt);
    }
}

// Qt's own texts (the parser's errors among them) in Chinese, as in the
// program's windows.
inline void loadQtTranslation(QCoreApplication &app)
{
    ChineseUi::install(&app);
}

inline QCommandLineOption helpOption()
{
    return QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("显示本帮助"));
}

inline QCommandLineOption versionOption()
{
    return QCommandLineOption(QStringList{QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("显示版本"));
}

// The usage text, naming the program.
inline QString helpText(const QCommandLineParser &parser, const QString &program)
{
    QString text = parser.helpText();
    text.replace(QStringLiteral("<executable_name>"), program);
    return text;
}

inline QStringList arguments(int argc, char *argv[])
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

// Parses args with a parser that holds the program's options plus
// helpOption() and versionOption(). Prints the usage (0) for --help, the
// version text (0) for --version, an error with the usage (1) for an
// unknown option or, unless positionals are allowed, a stray argument.
// -1: the program goes on.
inline int answer(QCommandLineParser &parser, const QStringList &args, const QString &program,
                  const QString &versionText, bool positionalsAllowed)
{
    if (!parser.parse(args) || (!positionalsAllowed && !parser.positionalArguments().isEmpty())) {
        QTextStream(stderr) << (parser.errorText().isEmpty()
                                    ? QStringLiteral("多余的参数：") + parser.positionalArguments().join(QLatin1Char(' '))
                                    : parser.errorText())
                            << "\n\n"
                            << helpText(parser, program);
        return 1;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << helpText(parser, program);
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        QTextStream(stdout) << versionText;
        return 0;
    }
    return -1;
}

}
