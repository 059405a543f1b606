/*
 * Checks the single-instance guard and the main window by starting the real executable as child
 * processes. Each start goes through environment() and start(). These point XDG_RUNTIME_DIR at the
 * test's private folder, force offscreen software rendering and record the process in m_started.
 * cleanup() kills and deletes those children after every row, then drops the row's folder.
 * SingleInstance is also used in this process to predict each lock file's name and instance key,
 * so a test can wait for the lock before the second start.
 */
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtTest>

#include "mainview.h"
#include "singleinstance.h"

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

// Starts the real executable, as a user would, with a private runtime folder
// so that the test's instances meet only each other.
class TstStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void secondInstanceExitsAtOnce();
    void killedInstanceDoesNotBlock();
    void copyAtAnotherPathRuns();
    void keyFollowsPathRules_data();
    void keyFollowsPathRules();
    void keyFollowsSessionRules_data();
    void keyFollowsSessionRules();
    void sessionOfThisProcess_data();
    void sessionOfThisProcess();
    void sessionDecidesSecondStart_data();
    void sessionDecidesSecondStart();
    void lockOnlyInPrivateFolder_data();
    void lockOnlyInPrivateFolder();
    void windowLimits();

private:
    QProcess *start(const QString &program);
    QProcess *start(const QString &program, const QString &xdgSession);
    QProcess *start(const QString &program, const QProcessEnvironment &env,
                    QProcess::ProcessChannelMode mode = QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment(const QString &xdgSession) const;
    bool waitForLock(const QString &program);

    // Given to every child as XDG_RUNTIME_DIR unless a row overrides it, so lock files land here
    // rather than in the user's real runtime folder.
    QTemporaryDir m_runtime;
    // Working folder of every child, and the place of the copied executable.
    QTemporaryDir m_work;
    // A row's folders, removed only after its instances have ended.
    QScopedPointer<QTemporaryDir> m_rowFolder;
    // Owned here: cleanup() ends and deletes each one.
    QList<QProcess *> m_started;
};

void TstStartup::initTestCase()
{
    QVERIFY(m_runtime.isValid());
    QVERIFY(m_work.isValid());
    // Owner-only, so the children accept it as their runtime folder; the rows of
    // lockOnlyInPrivateFolder show a runtime folder open to others being passed over.
    QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(QFile::exists(QStringLiteral(APP_EXECUTABLE)));
}

void TstStartup::cleanup()
{
    // Kills each child still running and waits up to 5 s, so that it has ended before its QProcess
    // is deleted.
    for (QProcess *p : qAsConst(m_started)) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(5000);
        }
        delete p;
    }
    m_started.clear();
    // Removed only now, after the instances that used it are gone; the lock folders of
    // lockOnlyInPrivateFolder live in it.
    m_rowFolder.reset();
}

namespace {

// Sets or (for the empty text) removes XDG_SESSION_ID; gives the old value back.
QByteArray setXdgSession(const QByteArray &value)
{
    const QByteArray old = qgetenv("XDG_SESSION_ID");
    if (value.isEmpty())
        qunsetenv("XDG_SESSION_ID");
    else
        qputenv("XDG_SESSION_ID", value);
    return old;
}

// The session a process started with XDG_SESSION_ID = value runs in.
QString sessionWith(const QString &value)
{
    // SingleInstance::currentSession() reads this process's environment, so the variable is set
    // around the call and put back after it. An empty old value removes it again.
    const QByteArray old = setXdgSession(value.toUtf8());
    const QString session = SingleInstance::currentSession();
    setXdgSession(old);
    return session;
}

} // namespace

QProcess *TstStartup::start(const QString &program)
{
    // Passes the test's own XDG_SESSION_ID on, so plain starts share one session. An unset
    // variable reads as empty and stays unset in the child.
    return start(program, QString::fromUtf8(qgetenv("XDG_SESSION_ID")));
}

QProcess *TstStartup::start(const QString &program, const QString &xdgSession)
{
    return start(program, environment(xdgSession));
}

QProcessEnvironment TstStartup::environment(const QString &xdgSession) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (xdgSession.isEmpty())
        env.remove(QStringLiteral("XDG_SESSION_ID"));
    else
        env.insert(QStringLiteral("XDG_SESSION_ID"), xdgSession);
    // The runtime folder is always the test's private one here; lockOnlyInPrivateFolder replaces
    // it afterwards.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    // The offscreen platform and the software Quick backend let the window start without a display
    // or GPU.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    return env;
}

QProcess *TstStartup::start(const QString &program, const QProcessEnvironment &env,
                             QProcess::ProcessChannelMode mode)
{
    auto *p = new QProcess;
    p->setProcessEnvironment(env);
    p->setWorkingDirectory(m_work.path());
    p->setProcessChannelMode(mode);
    p->start(program, QStringList());
    // Recorded even if the start fails, so cleanup() still deletes it.
    m_started.append(p);
    return p;
}

bool TstStartup::waitForLock(const QString &program)
{
    // Built with the same program path and runtime folder as the child, so it names the very file
    // the child creates. The file is polled every 20 ms for up to 10 s while events keep running.
    const QString lock = SingleInstance(program, m_runtime.path()).lockFileName();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
        if (QFile::exists(lock))
            return true;
        QTest::qWait(20);
    }
    return false;
}

void TstStartup::secondInstanceExitsAtOnce()
{
    const QString app = QStringLiteral(APP_EXECUTABLE);
    QProcess *first = start(app);
    QVERIFY(first->waitForStarted(5000));
    QVERIFY(waitForLock(app));

    QElapsedTimer t;
    t.start();
    // Timed from the second start: that start must find the lock, exit normally with code 0 within
    // 3 s, and leave the first one running.
    QProcess *second = start(app);
    QVERIFY(second->waitForFinished(5000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QVERIFY2(t.elapsed() < 3000, qPrintable(QString::number(t.elapsed())));
    QCOMPARE(first->state(), QProcess::Running);
    // A false result means the first instance did not end within 500 ms after the second had gone.
    QVERIFY(!first->waitForFinished(500));
}

void TstStartup::killedInstanceDoesNotBlock()
{
    const QString app = QStringLiteral(APP_EXECUTABLE);
    QProcess *first = start(app);
    QVERIFY(first->waitForStarted(5000));
    QVERIFY(waitForLock(app));
    // A killed process cannot remove its lock file, so this checks that a leftover file alone does
    // not count as a running instance.
    first->kill();
    QVERIFY(first->waitForFinished(5000));
    // The lock file of the killed process is left behind.
    QVERIFY(QFile::exists(SingleInstance(app, m_runtime.path()).lockFileName()));

    QProcess *next = start(app);
    QVERIFY(next->waitForStarted(5000));
    // Still running after 1.5 s means the new instance took the guard instead of exiting as a
    // second one.
    QVERIFY2(!next->waitForFinished(1500), "a stale lock blocked the start");
}

void TstStartup::copyAtAnotherPathRuns()
{
    const QString app = QStringLiteral(APP_EXECUTABLE);
    // The key follows the executable's path, so an identical copy in the work folder counts as
    // another program. An earlier copy is removed first because QFile::copy does not overwrite.
    const QString copy = QDir(m_work.path()).filePath(QStringLiteral("QuorbalentCopy"));
    QFile::remove(copy);
    QVERIFY(QFile::copy(app, copy));
    QProcess *first = start(app);
    QVERIFY(first->waitForStarted(5000));
    QVERIFY(waitForLock(app));

    QProcess *other = start(copy);
    QVERIFY(other->waitForStarted(5000));
    QVERIFY2(!other->waitForFinished(1500), "a copy at another path must run");
    QCOMPARE(first->state(), QProcess::Running);
}

void TstStartup::keyFollowsPathRules_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
#ifdef Q_OS_WIN
    // Windows paths compare without regard to letter case; elsewhere the two spellings name
    // different programs.
    QTest::newRow("letter case") << "C:/Tools/Quor.exe" << "c:/tools/QUOR.EXE" << true;
#else
    QTest::newRow("letter case") << "/opt/tools/Quor" << "/opt/tools/quor" << false;
#endif
    // A '.' segment is resolved away, so both texts give one key.
    QTest::newRow("same path") << "/opt/tools/Quor" << "/opt/tools/./Quor" << true;
    QTest::newRow("other folder") << "/opt/tools/Quor" << "/opt/copy/Quor" << false;
}

void TstStartup::keyFollowsPathRules()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(SingleInstance::instanceKey(a) == SingleInstance::instanceKey(b), same);
}

void TstStartup::keyFollowsSessionRules_data()
{
    QTest::addColumn<QString>("pathB");
    QTest::addColumn<QString>("sessionB");
    QTest::addColumn<bool>("same");
    // Against /opt/tools/Quor in session-3.
    QTest::newRow("same path, same session") << "/opt/tools/Quor" << "session-3" << true;
    QTest::newRow("same path, other session") << "/opt/tools/Quor" << "session-4" << false;
    QTest::newRow("same path, the user without a session") << "/opt/tools/Quor" << "user-1000" << false;
    QTest::newRow("other path, same session") << "/opt/copy/Quor" << "session-3" << false;
}

void TstStartup::keyFollowsSessionRules()
{
    QFETCH(QString, pathB);
    QFETCH(QString, sessionB);
    QFETCH(bool, same);
    // The key and the lock file name must both follow the same rule, so two starts meet at one
    // file exactly when their keys match.
    const QString a = SingleInstance::instanceKey(QStringLiteral("/opt/tools/Quor"), QStringLiteral("session-3"));
    QCOMPARE(a == SingleInstance::instanceKey(pathB, sessionB), same);
    QCOMPARE(SingleInstance(QStringLiteral("/opt/tools/Quor"), m_runtime.path(), QStringLiteral("session-3")).lockFileName()
                 == SingleInstance(pathB, m_runtime.path(), sessionB).lockFileName(),
             same);
}

void TstStartup::sessionOfThisProcess_data()
{
    QTest::addColumn<QString>("xdgSession");
    QTest::addColumn<QString>("sameAs");   // another value giving the same session, or ""
    QTest::addColumn<QString>("otherThan");
#ifndef Q_OS_WIN
    // Equal XDG_SESSION_ID values give one session and different values give different ones. With
    // the variable removed, currentSession() still returns a non-empty value, the user one, and it
    // differs from session c2.
    QTest::newRow("login session") << "c2" << "c2" << "c3";
    QTest::newRow("no login session: the user") << "" << "" << "c2";
#endif
}

void TstStartup::sessionOfThisProcess()
{
#ifdef Q_OS_WIN
    QSKIP("the session id of a Windows process does not come from the environment");
#else
    QFETCH(QString, xdgSession);
    QFETCH(QString, sameAs);
    QFETCH(QString, otherThan);
    const QString session = sessionWith(xdgSession);
    QVERIFY(!session.isEmpty());
    QCOMPARE(sessionWith(sameAs), session);
    QVERIFY(sessionWith(otherThan) != session);
#endif
}

void TstStartup::sessionDecidesSecondStart_data()
{
    QTest::addColumn<QString>("firstSession");
    QTest::addColumn<QString>("secondSession");
    QTest::addColumn<bool>("secondRuns");
#ifndef Q_OS_WIN
    // Each row pairs the first and the second child's XDG_SESSION_ID; an empty text starts the
    // child without the variable.
    QTest::newRow("same session") << "c7" << "c7" << false;
    QTest::newRow("other session") << "c7" << "c8" << true;
    QTest::newRow("a session and none") << "c7" << "" << true;
    QTest::newRow("no session twice: the same user") << "" << "" << false;
#endif
}

// The real executable, started twice through the same path.
void TstStartup::sessionDecidesSecondStart()
{
#ifdef Q_OS_WIN
    QSKIP("sessions come from the environment only off Windows");
#else
    QFETCH(QString, firstSession);
    QFETCH(QString, secondSession);
    QFETCH(bool, secondRuns);
    const QString app = QStringLiteral(APP_EXECUTABLE);
    // The first instance's session is resolved here the same way the child will resolve it, so its
    // lock file name can be predicted.
    const QString lock = SingleInstance(app, m_runtime.path(), sessionWith(firstSession)).lockFileName();
    QFile::remove(lock); // left by an earlier, killed instance
    QProcess *first = start(app, firstSession);
    QVERIFY(first->waitForStarted(5000));
    // Waits for that file rather than calling waitForLock(), whose file name is built for this
    // process's own session.
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(lock); }, 10000));

    QProcess *second = start(app, secondSession);
    QVERIFY(second->waitForStarted(5000));
    if (secondRuns) {
        QVERIFY2(!second->waitForFinished(1500), "a start in another session must run");
    } else {
        QVERIFY(second->waitForFinished(5000));
        QCOMPARE(second->exitCode(), 0);
    }
    QCOMPARE(first->state(), QProcess::Running);
#endif
}

#ifndef Q_OS_WIN
namespace {

bool makeFolder(const QString &path, mode_t mode)
{
    // chmod after mkpath sets the exact mode, which mkpath alone would leave to the umask; a
    // folder that already exists is changed too.
    return QDir().mkpath(path) && ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

mode_t modeOf(const QString &path)
{
    struct stat st;
    // lstat reports a link itself, not its target. The mask keeps the permission, setuid, setgid
    // and sticky bits, and 0 stands for a path that cannot be read.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Hands a folder to "nobody", as a folder of another user would be.
bool giveAway(const QString &path)
{
    return ::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0;
}

// Every lock file under a folder, at any depth.
QStringList locksUnder(const QString &folder)
{
    QStringList found;
    // Hidden and System widen the match to dot files and to entries that are not regular files.
    QDirIterator it(folder, QStringList{QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

} // namespace
#endif

void TstStartup::lockOnlyInPrivateFolder_data()
{
    QTest::addColumn<QString>("runtime");   // how XDG_RUNTIME_DIR is
    QTest::addColumn<QString>("home");      // how the home folder and the program's own folder in it are
    QTest::addColumn<QString>("lockIn");    // "runtime", "own" or "" (no guard)
#ifndef Q_OS_WIN
    // Each row names how the runtime and home folders are set up and where the lock must appear.
    // The lock belongs in the runtime folder only when that folder is a real 0700 folder of the
    // user's. Otherwise it belongs in the program's own folder in the home, and no lock is made at
    // all when the own folder cannot be made private.
    QTest::newRow("runtime folder the user's alone") << "private" << "private" << "runtime";
    QTest::newRow("runtime folder not set") << "unset" << "private" << "own";
    QTest::newRow("runtime folder missing") << "missing" << "private" << "own";
    QTest::newRow("runtime folder not the user's") << "others" << "private" << "own";
    QTest::newRow("runtime folder open to others") << "open" << "private" << "own";
    QTest::newRow("runtime folder a link") << "link" << "private" << "own";
    QTest::newRow("own folder kept from an earlier start") << "missing" << "own kept" << "own";
    QTest::newRow("own folder readable by others") << "missing" << "own open" << "";
    QTest::newRow("own folder a link") << "missing" << "own link" << "";
    QTest::newRow("home folder not the user's") << "missing" << "others" << "";
    QTest::newRow("home folder open to others") << "open" << "open" << "";
#endif
}

// The real executable, started twice with its lock's possible places set up
// in a folder of the test's own; that folder's tmp/ stands for the shared
// temporary folder, which every user can write.
void TstStartup::lockOnlyInPrivateFolder()
{
#ifdef Q_OS_WIN
    QSKIP("the lock's folder is the session's own temporary folder on Windows");
#else
    QFETCH(QString, runtime);
    QFETCH(QString, home);
    QFETCH(QString, lockIn);
    // Both setups that use giveAway() need root for chown.
    if ((runtime == QLatin1String("others") || home == QLatin1String("others")) && geteuid() != 0)
        QSKIP("handing a folder to another user needs root");

    // Kept in a member so that cleanup() removes it only after the children that use it have been
    // killed.
    m_rowFolder.reset(new QTemporaryDir);
    QTemporaryDir &base = *m_rowFolder;
    QVERIFY(base.isValid());
    // A missing runtime folder sits in a missing parent, so that nothing
    // the program starts can make it on the way.
    const QString runDir = base.filePath(runtime == QLatin1String("missing") ? QStringLiteral("gone/run")
                                                                              : QStringLiteral("run"));
    const QString homeDir = base.filePath(QStringLiteral("home"));
    const QString ownDir = homeDir + QStringLiteral("/.quorbalent");
    const QString tmpDir = base.filePath(QStringLiteral("tmp"));
    // Mode 01777 makes the folder world-writable with the sticky bit, like a shared temporary
    // folder. TMPDIR points here, so a lock placed in it would be found by locksUnder().
    QVERIFY(makeFolder(tmpDir, 01777));

    if (runtime == QLatin1String("private") || runtime == QLatin1String("others")) {
        QVERIFY(makeFolder(runDir, 0700));
        if (runtime == QLatin1String("others"))
            QVERIFY(giveAway(runDir));
    } else if (runtime == QLatin1String("open")) {
        QVERIFY(makeFolder(runDir, 0777));
    } else if (runtime == QLatin1String("link")) {
        QVERIFY(makeFolder(base.filePath(QStringLiteral("real-run")), 0700));
        // runDir becomes a symbolic link to a real 0700 folder.
        QVERIFY(QFile::link(base.filePath(QStringLiteral("real-run")), runDir));
    }

    if (home == QLatin1String("open")) {
        QVERIFY(makeFolder(homeDir, 0777));
    } else {
        // With 0755 the home is the user's and not writable by others, unless a row gives it away.
        QVERIFY(makeFolder(homeDir, 0755));
        if (home == QLatin1String("others"))
            QVERIFY(giveAway(homeDir));
    }
    if (home == QLatin1String("own kept"))
        QVERIFY(makeFolder(ownDir, 0700));
    if (home == QLatin1String("own open"))
        QVERIFY(makeFolder(ownDir, 0755));
    if (home == QLatin1String("own link")) {
        QVERIFY(makeFolder(base.filePath(QStringLiteral("elsewhere")), 0700));
        QVERIFY(QFile::link(base.filePath(QStringLiteral("elsewhere")), ownDir));
    }

    QProcessEnvironment env = environment(QString::fromUtf8(qgetenv("XDG_SESSION_ID")));
    if (runtime == QLatin1String("unset"))
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    else
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runDir);
    env.insert(QStringLiteral("HOME"), homeDir);
    env.insert(QStringLiteral("TMPDIR"), tmpDir);

    const QString app = QStringLiteral(APP_EXECUTABLE);
    // Only the file part is used: the rows vary the lock's folder, while its name depends on the
    // program path.
    const QString lockName = QFileInfo(SingleInstance(app, base.path()).lockFileName()).fileName();
    const QString guardOff = QStringLiteral("starting without the single-instance guard");
    QByteArray firstLog, secondLog;
    QObject reading; // ends the log readers with this function, before the instances are ended
    QProcess *first = start(app, env, QProcess::SeparateChannels);
    // SeparateChannels keeps standard error readable through the pipe instead of forwarding it, so
    // the guard's message can be searched for.
    connect(first, &QProcess::readyReadStandardError, &reading, [&] { firstLog += first->readAllStandardError(); });
    QVERIFY(first->waitForStarted(5000));

    if (lockIn.isEmpty()) {
        // No folder of the user's alone: the program runs unguarded and says so.
        QVERIFY2(QTest::qWaitFor([&] { return firstLog.contains(guardOff.toUtf8()); }, 10000), firstLog.constData());
        QProcess *second = start(app, env, QProcess::SeparateChannels);
        connect(second, &QProcess::readyReadStandardError, &reading, [&] { secondLog += second->readAllStandardError(); });
        QVERIFY(second->waitForStarted(5000));
        QVERIFY2(QTest::qWaitFor([&] { return secondLog.contains(guardOff.toUtf8()); }, 10000),
                 secondLog.constData());
        QVERIFY2(!second->waitForFinished(1500), "an unguarded start must run");
        QCOMPARE(first->state(), QProcess::Running);
        // The message appears once per start.
        QCOMPARE(firstLog.count(guardOff.toUtf8()), 1);
        QVERIFY(!QFile::exists(QDir(ownDir).filePath(lockName)));
        QVERIFY(!QFile::exists(QDir(base.filePath(QStringLiteral("elsewhere"))).filePath(lockName)));
        if (home == QLatin1String("own open")) // refused as it is, not opened further nor closed
            QCOMPARE(modeOf(ownDir), mode_t(0755));
    } else {
        const QString folder = lockIn == QLatin1String("runtime") ? runDir : ownDir;
        const QString lock = QDir(folder).filePath(lockName);
        QVERIFY2(QTest::qWaitFor([&] { return QFile::exists(lock); }, 10000),
                 qPrintable(locksUnder(tmpDir).join(QLatin1Char(' ')) + QLatin1Char('\n') + firstLog));
        QVERIFY(!firstLog.contains(guardOff.toUtf8()));
        const QFileInfo where(folder);
        // The lock's folder must end up a real directory, owned by the effective user, with mode
        // 0700, whether the program made it or the row provided it.
        QVERIFY(where.isDir() && !where.isSymLink());
        QCOMPARE(where.ownerId(), uint(geteuid()));
        QCOMPARE(modeOf(folder), mode_t(0700));

        // The guard works from there: a second start ends at once.
        QProcess *second = start(app, env);
        QVERIFY(second->waitForFinished(5000));
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(first->state(), QProcess::Running);
    }
    // Outside the runtime rows, no lock may be left in the runtime folder, whatever state that
    // folder was in.
    if (lockIn != QLatin1String("runtime"))
        QVERIFY(!QFile::exists(QDir(runDir).filePath(lockName)));
    // No row may leave a lock anywhere in the shared temporary folder.
    QCOMPARE(locksUnder(tmpDir), QStringList());
#endif
}

void TstStartup::windowLimits()
{
    QQuickView view;
    setUpMainView(&view, qobject_cast<QGuiApplication *>(QCoreApplication::instance()));
    // Checks the settings setUpMainView() applies to the view, without showing it.
    QCOMPARE(view.title(), QStringLiteral("Quorbalent Control Software(V0109)"));
    QCOMPARE(view.minimumSize(), QSize(800, 600));
    QCOMPARE(view.maximumWidth(), 2400);
    QCOMPARE(view.maximumHeight(), (1 << 24) - 1); // no height limit
    QCOMPARE(view.resizeMode(), QQuickView::SizeRootObjectToView);

    // The engine's quit ends the running event loop with status 0.
    QEventLoop loop;
    // The quit is emitted from inside the event loop. The 3 s timer exits with 7 only if quit
    // never ends the loop, which makes the comparison fail.
    QTimer::singleShot(0, view.engine(), [&view] { emit view.engine()->quit(); });
    QTimer::singleShot(3000, &loop, [&loop] { loop.exit(7); });
    QCOMPARE(loop.exec(), 0);
}

// QTEST_MAIN makes a GUI application object, so the qobject_cast in windowLimits() finds a
// QGuiApplication.
QTEST_MAIN(TstStartup)

#include "tst_startup.moc"
