/*
 * Turns SIGINT and SIGTERM into a Qt signal through a non-blocking, close-on-exec pipe: the
 * handler writes the signal number as one byte, and a socket notifier on the read end drains the
 * pipe in the event loop and emits received(). The pipe ends and the saved handlers are file-scope
 * state, so a second instance finds the pipe open and installs nothing.
 */
#include "app/shutdownsignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int pipeFds[2] = {-1, -1};
struct sigaction previousInt;
struct sigaction previousTerm;

extern "C" void onShutdownSignal(int number)
{
    // write() may change errno, and the interrupted code may still be about to read it, so it is
    // put back.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    // A full pipe means a shutdown is already pending: dropping the byte is fine.
    [[maybe_unused]] const ssize_t written = ::write(pipeFds[1], &byte, 1);
    errno = saved;
}

} // namespace

ShutdownSignals::ShutdownSignals(QObject* parent) : QObject(parent)
{
    // An open read end means another instance already installed the handlers; this one then has no
    // notifier and isInstalled() answers false.
    if (pipeFds[0] >= 0 || ::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = onShutdownSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &previousInt);
    ::sigaction(SIGTERM, &action, &previousTerm);
    m_notifier = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ShutdownSignals::onReadable);
}

ShutdownSignals::~ShutdownSignals()
{
    // Only the instance that installed the handlers restores them and closes the pipe.
    if (!m_notifier)
        return;
    ::sigaction(SIGINT, &previousInt, nullptr);
    ::sigaction(SIGTERM, &previousTerm, nullptr);
    delete m_notifier;
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    // Resetting to -1 lets a later instance install again.
    pipeFds[0] = pipeFds[1] = -1;
}

void ShutdownSignals::onReadable()
{
    unsigned char byte = 0;
    int last = 0;
    // The read end is non-blocking, so the loop stops once the pipe is empty; several pending
    // signals give one emission, carrying the last number read.
    while (::read(pipeFds[0], &byte, 1) == 1)
        last = byte;
    if (last)
        emit received(last);
}
