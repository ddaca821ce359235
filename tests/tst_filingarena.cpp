#include "filingarena.h"

#include <QTest>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

class TestFilingArena : public QObject
{
    Q_OBJECT

private slots:
    void piecesNeverOverlap_data();
    void piecesNeverOverlap();
    void resetHandsOutZeroedMemory();
};

void TestFilingArena::piecesNeverOverlap_data()
{
    QTest::addColumn<int>("firstBlock");
    QTest::addColumn<int>("largestPiece");

    QTest::newRow("small pieces in small heap blocks") << 4096 << 40;
    QTest::newRow("pieces near a block's size") << 4096 << 5000;
    QTest::newRow("a mapped block") << 1024 * 1024 << 300;
}

// Pieces of every size from both ends, until many blocks are used: each is aligned, zeroed and
// apart from every other, however little room the front and the back leave between them.
void TestFilingArena::piecesNeverOverlap()
{
    QFETCH(int, firstBlock);
    QFETCH(int, largestPiece);

    FilingArena arena{size_t(firstBlock)};
    std::mt19937 random(quint32(firstBlock + largestPiece));
    std::vector<std::pair<uintptr_t, uintptr_t>> pieces;
    size_t total = 0;
    while (total < 8u * size_t(firstBlock) + 100000) {
        const size_t size = 1 + random() % quint32(largestPiece);
        const size_t alignment = size_t(1) << (random() % 7);
        const bool atBack = random() % 2;
        auto *piece = static_cast<unsigned char *>(atBack ? arena.allocateAtBack(size, alignment)
                                                          : arena.allocate(size, alignment));
        QCOMPARE(reinterpret_cast<uintptr_t>(piece) % alignment, uintptr_t(0));
        QVERIFY(std::all_of(piece, piece + size, [](unsigned char byte) { return byte == 0; }));
        std::fill(piece, piece + size, 0xAB);
        pieces.emplace_back(reinterpret_cast<uintptr_t>(piece),
                            reinterpret_cast<uintptr_t>(piece) + size);
        total += size;
    }
    std::sort(pieces.begin(), pieces.end());
    for (size_t i = 1; i < pieces.size(); ++i)
        QVERIFY2(pieces[i - 1].second <= pieces[i].first, "two pieces overlap");
}

// Filled from both ends past its first block, reset and filled again, many times: every piece
// after a reset is zeroed again, however much was written where it lies.
void TestFilingArena::resetHandsOutZeroedMemory()
{
    FilingArena arena{4096};
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        for (size_t total = 0; total < 4096u * size_t(1 + round % 5);) {
            const size_t size = 1 + random() % 300;
            auto *piece = static_cast<unsigned char *>(random() % 2 ? arena.allocateAtBack(size, 8)
                                                                    : arena.allocate(size, 8));
            QVERIFY(std::all_of(piece, piece + size, [](unsigned char byte) { return byte == 0; }));
            std::fill(piece, piece + size, 0xAB);
            total += size;
        }
        arena.reset();
    }
}

QTEST_APPLESS_MAIN(TestFilingArena)
#include "tst_filingarena.moc"
