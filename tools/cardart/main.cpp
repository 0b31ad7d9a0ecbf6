// Builds the card picture set from its text pixel maps.
//   cardart SOURCES OUTDIR        writes OUTDIR/<id>.dib for every picture of the set
//   cardart --sheet SOURCES FILE  writes the contact sheet of the set as a PNG
#include "contactsheet.h"
#include "deck.h"
#include "dib.h"
#include "pixelmap.h"

#include <QString>

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

namespace
{

const char *const sourceFiles[] = {"suits.txt",  "ranks.txt", "layouts.txt",
                                   "courts.txt", "backs.txt", "joker.txt"};

PixelMaps readSources(const std::string &dir)
{
    PixelMaps maps;
    for (const char *file : sourceFiles)
        readPixelMaps(dir + '/' + file, maps);
    return maps;
}

void writeSet(const std::string &sources, const std::string &outDir)
{
    const PixelMaps maps = readSources(sources);
    for (int id : pictureIds())
        writeFile(outDir + '/' + std::to_string(id) + ".dib", dibBytes(composePicture(id, maps)));
}

} // namespace

int main(int argc, char *argv[])
{
    try {
        if (argc == 4 && std::string(argv[1]) == "--sheet") {
            if (!contactSheet(readSources(argv[2])).save(QString::fromLocal8Bit(argv[3]), "PNG"))
                throw std::runtime_error(std::string("cannot write ") + argv[3]);
        } else if (argc == 3)
            writeSet(argv[1], argv[2]);
        else {
            std::fprintf(stderr, "usage: cardart SOURCES OUTDIR | cardart --sheet SOURCES FILE\n");
            return 2;
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "cardart: %s\n", e.what());
        return 1;
    }
    return 0;
}
