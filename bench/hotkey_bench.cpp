// What a shortcut change costs the main thread: the whole table registered
// again as X key grabs (each checked with a round trip), then released, on
// whatever display $DISPLAY names.

#include "platform/x11/x11_hotkey_backend.h"
#include "shortcuts/hotkey_manager.h"
#include "shortcuts/shortcut_store.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

// One connection for every run: like the app, which connects once.
velkin::X11HotkeyBackend *backend = nullptr;

void registerDefaultTable(benchmark::State &state)
{
    if (!backend) {
        state.SkipWithError("no X server");
        return;
    }
    velkin::HotkeyManager manager(backend);
    const velkin::ShortcutTable table = velkin::ShortcutStore::defaultShortcuts();
    for (auto _ : state) {
        manager.registerShortcuts(table);
        if (manager.registeredModes().size() != 3) {
            state.SkipWithError("a combination was refused");
            break;
        }
        manager.unregisterAll();
    }
}
BENCHMARK(registerDefaultTable)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const auto connection = velkin::X11HotkeyBackend::create();
    backend = connection.get();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
