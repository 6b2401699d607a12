#pragma once
// An X server of the tests' own (Xvfb), with a window manager (openbox) when asked: started
// once for a suite, it keeps going between the tests, when no client is left. It gives the
// display's name, the environment that puts a program on it, and drives the display from
// outside with xdotool, as a user does.
#include "XClient.h"
#include "tests/Within.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

class XServer {
public:
    enum Manager { NoWindowManager, WithWindowManager };

    // Whether the programs it starts are installed.
    static bool Installed(Manager manager)
    {
        return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() &&
               (manager == NoWindowManager || !QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty());
    }

    // Display is empty when the server did not start; the window manager may not have taken
    // the display either (XClient::WindowManagerRunning says).
    explicit XServer(Manager manager)
    {
        server_ = std::make_unique<QProcess>();
        // The server prints its display number once it takes clients.
        server_->start(QStringLiteral("Xvfb"),
                       {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"});
        if (!server_->waitForStarted(10000))
            return;
        QByteArray number;
        Within(10000, [&] {
            server_->waitForReadyRead(100);
            number += server_->readAllStandardOutput();
            return number.contains('\n');
        });
        if (number.trimmed().isEmpty())
            return;
        display_ = ':' + number.trimmed();
        if (manager == NoWindowManager)
            return;
        manager_ = std::make_unique<QProcess>();
        manager_->setProcessEnvironment(Environment());
        manager_->start(QStringLiteral("openbox"), {"--sm-disable"});
        manager_->waitForStarted(10000);
        XClient x(display_);
        Within(10000, [&] { return x.WindowManagerRunning(); });
    }
    // The window manager ends first, then the server.
    ~XServer()
    {
        End(manager_.get());
        End(server_.get());
    }
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    // ":<number>"; empty when the server did not start.
    const QByteArray &Display() const { return display_; }
    // What the server and the window manager said on standard error.
    QByteArray ServerErrors() { return server_->readAllStandardError(); }
    QByteArray ManagerErrors() { return manager_ ? manager_->readAllStandardError() : QByteArray(); }

    // This process's environment with the display, and Qt told to use it.
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display_));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return environment;
    }

    // Keys, clicks and focus as a user gives them, through the server's test extension.
    void Xdotool(const QStringList &arguments) const
    {
        QProcess tool;
        tool.setProcessEnvironment(Environment());
        tool.start(QStringLiteral("xdotool"), arguments);
        ASSERT_TRUE(tool.waitForFinished(10000));
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    }

private:
    static void End(QProcess *process)
    {
        if (!process)
            return;
        process->terminate();
        if (!process->waitForFinished(5000))
            process->kill();
        process->waitForFinished(5000);
    }

    std::unique_ptr<QProcess> server_, manager_;
    QByteArray display_;
};

// The main window and the viewer the display driver names on its standard output ("main <id>",
// "viewer <id>"); 0 for one it has not named.
inline void DriverWindows(const QByteArray &said, uint32_t &main, uint32_t &viewer)
{
    main = viewer = 0;
    for (const QByteArray &line : said.split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 2 && words[0] == "main")
            main = words[1].toUInt();
        if (words.size() == 2 && words[0] == "viewer")
            viewer = words[1].toUInt();
    }
}
