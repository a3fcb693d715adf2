#include "toolkit/boundary.h"

#include "rtl/exceptions.h"
#include "toolkit/application.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <new>
#include <stdexcept>

namespace vcl {

bool guarded(const std::function<void()> &work)
{
    try {
        work();
        return true;
    } catch (...) {
        reportFailure(std::current_exception());
        return false;
    }
}

void reportFailure(std::exception_ptr failure)
{
    // Rethrowing recovers the type; the first matching handler wins, so std::bad_alloc must stand
    // before its base std::exception.
    try {
        std::rethrow_exception(failure);
    } catch (const EAbort &) {
        // silent by design
    } catch (const Exception &e) {
        if (Application)
            Application->ShowException(e);
    } catch (const std::bad_alloc &) {
        if (Application)
            Application->ShowException(EOSError::outOfMemory());
    } catch (const std::exception &e) {
        if (Application)
            Application->ShowException(Exception(e.what()));
    } catch (...) {
        if (Application)
            Application->ShowException(Exception("Unknown failure"));
    }
}

void reportFailureLater(std::exception_ptr failure)
{
    // The lambda's copy of the pointer keeps the exception alive until the queued call runs.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [failure] { reportFailure(failure); }, Qt::QueuedConnection);
}

} // namespace vcl
