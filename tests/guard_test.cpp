// RunGuarded: what escapes a handler is reported and goes no further, and
// the guard round every event of the process allocates nothing.
#include <QTest>
#include <QWidget>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>

#include "form1.h"
#include "guard.h"
#include "shell.h"

// Every operator new of the process comes here, Qt's included, and is
// counted while `counting` is set.
namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* Allocate(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* memory = std::malloc(size ? size : 1)) return memory;
  throw std::bad_alloc();
}

void* AllocateOrNull(std::size_t size) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Allocations made while `body` runs.
template <class Body>
long AllocationsDuring(Body body) {
  allocations = 0;
  counting = true;
  body();
  counting = false;
  return allocations;
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
// The forms that return null, as Qt's JSON parser uses (the screens file).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

class GuardTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    reported_.clear();
    SetErrorReporter([this](const QString& message) { reported_ << message; });
  }

  void escapingExceptionIsReported_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("reported");
    QTest::newRow("none") << 0 << QStringList();
    QTest::newRow("standard exception") << 1 << QStringList{QString::fromUtf16(u"'х' is not a valid floating point value")};
    QTest::newRow("any other type") << 2 << QStringList{"Unknown error"};
  }
  void escapingExceptionIsReported() {
    QFETCH(int, kind);
    QFETCH(QStringList, reported);
    bool ranToTheThrow = false;
    RunGuarded([&] {
      ranToTheThrow = true;
      if (kind == 1) throw std::invalid_argument("'\xD1\x85' is not a valid floating point value");
      if (kind == 2) throw 42;
    });
    QVERIFY(ranToTheThrow);
    QCOMPARE(reported_, reported);
  }

  void failingReporterDoesNotEscape() {
    // An exception leaving the guard would end the process (it is noexcept).
    SetErrorReporter([](const QString&) { throw std::runtime_error("no box"); });
    RunGuarded([] { throw std::runtime_error("first"); });
  }

  void handlerIsTakenAsItIs() {
    // Called in place, not a copy: what it records stays with the caller's object.
    struct Counter {
      int calls = 0;
      void operator()() { ++calls; }
    } counter;
    RunGuarded(counter);
    RunGuarded(counter);
    QCOMPARE(counter.calls, 2);
  }

  void allocationsAreCounted() {
    // The pattern the guard no longer uses: three references are more than
    // std::function keeps without the heap.
    int a = 0, b = 0, c = 0;
    const long counted = AllocationsDuring([&] {
      std::function<void()> wrapped = [&a, &b, &c] { a = b + c; };
      wrapped();
    });
    QCOMPARE(counted, 1L);
  }

  void dispatchingAnEventAllocatesNothing_data() {
    QTest::addColumn<int>("receiver");
    QTest::newRow("object") << 0;
    QTest::newRow("widget") << 1;
    QTest::newRow("lesson window") << 2;
  }
  void dispatchingAnEventAllocatesNothing() {
    QFETCH(int, receiver);
    QObject object;
    QWidget widget;
    TForm1 form;
    QObject* target = receiver == 0 ? static_cast<QObject*>(&object) : receiver == 1 ? &widget : &form;
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(target, &event);  // whatever Qt sets up on first use
    const long counted = AllocationsDuring([&] {
      for (int i = 0; i < 1000; ++i) QCoreApplication::sendEvent(target, &event);
    });
    QCOMPARE(counted, 0L);
  }

 private:
  QStringList reported_;
};

int main(int argc, char** argv) {
  Application application(argc, argv);
  GuardTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "guard_test.moc"
