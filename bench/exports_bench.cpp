// The ADIF export of a 20,000-QSO log (the demo log's QSOs over and over),
// all fields on, written whole into the Adif folder.
#include "sidecar/exports/adif.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void AdifExport20k(benchmark::State &state)
{
    QTemporaryDir dir;
    QFile demo(QStringLiteral(TEVLOG_SOURCE_DIR "/demo/Log/CQWW2026CW.log"));
    if (!demo.open(QIODevice::ReadOnly)) {
        state.SkipWithError("no demo log");
        return;
    }
    const QList<QByteArray> lines = demo.readAll().split('\n');
    QFile log(dir.filePath(QStringLiteral("BIG.log")));
    log.open(QIODevice::WriteOnly);
    for (int i = 0; i < 12; ++i)
        log.write(lines[i] + '\n');
    int qsos = 0;
    for (int i = 12; qsos < 20000; i = i + 1 < lines.size() ? i + 1 : 12)
        if (!lines[i].trimmed().isEmpty()) {
            log.write(lines[i] + '\n');
            ++qsos;
        }
    log.close();
    tev::adif::ExportOptions o;
    o.fromDate = QStringLiteral("20070101");
    o.version = QStringLiteral("V1.0");
    int records = 0;
    for (auto _ : state)
        records = tev::adif::exportLog(log.fileName(), dir.filePath(QStringLiteral("Adif/BIG.adi")), o).records;
    state.counters["records"] = records;
}

} // namespace

BENCHMARK(AdifExport20k)->Iterations(3);
