// Not a test: writes project folders at random for scripts/compare-outputs, which runs two builds of tessaro-cli
// over them and compares what they print and write. An even seed gives a project as the editors write it
// (RandomProject); an odd one the same with what a hand-edited document may hold besides: values out of every range
// and beyond every field's width, texts that are no number, attributes and elements left out, definitions of frames
// that do not exist, nibbles that name no frame byte, frames on the PGNs of the engine demo's signal database,
// missing or broken documents.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <pugixml.hpp>
#include <random>
#include <string>
#include <vector>

#include "core/documents/AtomicFile.h"
#include "core/documents/Paths.h"
#include "support/RandomProject.h"

namespace {

using tessaro::joinPath;

class Oddities {
public:
    // One project in three also gets what stops the build: texts that are no number, attributes, elements and
    // documents left out or broken; the others get numbers the builder reads, so that the map and check have all of
    // it to say.
    explicit Oddities(std::uint32_t seed) : m_engine(seed), m_stopping(below(3) == 0) {}

    void apply(const std::string& folder) {
        editTable(joinPath(folder, "FrameJ1939.xml"), [this](pugi::xml_node row) { editFrame(row); });
        editTable(joinPath(folder, "DefFrameJ1939.xml"), [this](pugi::xml_node row) { editDefinition(row); });
        editTable(joinPath(folder, "Group.xml"), [this](pugi::xml_node row) { editGroup(row); });
        if (below(3) > 0) writePargen(joinPath(folder, "pargen.xml"));
        if (below(40) == 0) tooManyGroups(joinPath(folder, "Group.xml"));
        if (below(60) == 0) tooManyFrames(joinPath(folder, "FrameJ1939.xml"));
        for (const char* name : {"FrameJ1939.xml", "DefFrameJ1939.xml", "Group.xml", "pargen.xml"}) {
            const std::string path = joinPath(folder, name);
            if (below(40) == 0) std::filesystem::remove(path);
            if (m_stopping && below(30) == 0 && std::filesystem::exists(path)) breakDocument(path);
        }
    }

private:
    std::size_t below(std::size_t bound) { return std::size_t(m_engine() % bound); }
    bool rarely() { return below(12) == 0; }

    // A value no editor writes: out of range, past the field's width, negative, or no number at all.
    std::string oddNumber() {
        static const char* const odd[] = {"-1",    "8",    "9",   "11",         "256",  "257", "300", "65536", "70000",
                                          "0x1FF", "$FFF", "159", "2147483647", "-300", "0",   "x",   "1 s",   ""};
        return odd[below(std::size(odd) - (m_stopping ? 0 : 3))];
    }

    void oddOrGone(pugi::xml_node row, const char* name) {
        if (m_stopping && below(8) == 0)
            row.remove_attribute(name);
        else if (pugi::xml_attribute attribute = row.attribute(name))
            attribute.set_value(oddNumber().c_str());
    }

    template <typename Edit>
    void editTable(const std::string& path, Edit edit) {
        pugi::xml_document document;
        if (!document.load_file(path.c_str())) return;
        for (pugi::xml_node row : document.document_element().children())
            if (rarely()) edit(row);
        save(document, path);
    }

    void editFrame(pugi::xml_node row) {
        static const char* const names[] = {"Priority", "DataPage", "PGN", "Group", "Erase", "Mnemonic"};
        static const char* const demoPgns[] = {"61444", "65262", "65263", "65265", "65266", "0xF004", "0xEA21"};
        static const char* const erase[] = {"y", "YES", "n", "maybe", ""};
        for (std::size_t k = below(3) + 1; k > 0; --k) {
            const char* name = names[below(std::size(names))];
            if (std::string(name) == "Erase" && (below(2) || !m_stopping))
                row.attribute(name).set_value(erase[below(std::size(erase))]);
            else
                oddOrGone(row, name);
        }
        if (below(2)) row.attribute("PGN").set_value(demoPgns[below(std::size(demoPgns))]);
    }

    void editDefinition(pugi::xml_node row) {
        static const char* const names[] = {"NrFrameJ1939", "Device_ID", "Index",    "Num_Reg",  "Type_Reg",
                                            "poscomp0",     "poscomp1",  "poscomp2", "poscomp3", "poscomp7"};
        static const char* const positions[] = {"159", "153", "51", "17", "249", "9", "144", "0x99"};
        for (std::size_t k = below(3) + 1; k > 0; --k) {
            const char* name = names[below(std::size(names))];
            if (std::string(name).rfind("poscomp", 0) == 0 && below(2))
                row.attribute(name).set_value(positions[below(std::size(positions))]);
            else if (std::string(name) == "Type_Reg" && below(2))
                row.attribute(name).set_value(below(2) ? "5" : "259");
            else if (std::string(name) == "NrFrameJ1939" && below(2))
                row.attribute(name).set_value(std::to_string(below(50) + 1).c_str());
            else
                oddOrGone(row, name);
        }
    }

    void editGroup(pugi::xml_node row) { oddOrGone(row, below(4) ? "Cyclic_Time" : "Mnemonic"); }

    void writePargen(const std::string& path) {
        static const char* const elements[] = {"BR_CAN",  "ID_CAN",   "Select_Ser",  "Baud_Ser",
                                               "Par_Ser", "Stop_Ser", "TimeOut_Ser", "Delay_Ser"};
        static const char* const good[] = {"5", "128", "0", "4", "2", "0", "500", "50"};
        pugi::xml_document document;
        pugi::xml_node root = document.append_child(!m_stopping || below(15) ? "GeneralParameter" : "Settings");
        for (std::size_t e = 0; e < std::size(elements); ++e) {
            if (m_stopping && below(15) == 0) continue;
            root.append_child(elements[e]).text().set(below(6) ? good[e] : oddNumber().c_str());
        }
        save(document, path);
    }

    void tooManyGroups(const std::string& path) {
        pugi::xml_document document;
        pugi::xml_node root = document.append_child("Group");
        for (std::size_t g = below(5) + 11; g > 0; --g) {
            pugi::xml_node row = root.append_child("row");
            row.append_attribute("Cyclic_Time") = std::to_string(below(1000) + 1).c_str();
            row.append_attribute("Mnemonic") = "";
        }
        save(document, path);
    }

    // Past the frame table's 250 rows, and past the 255 frames an image entry can number.
    void tooManyFrames(const std::string& path) {
        pugi::xml_document document;
        if (!document.load_file(path.c_str())) return;
        pugi::xml_node root = document.document_element();
        for (std::size_t f = 260; f > 0; --f) {
            pugi::xml_node row = root.append_child("row");
            for (const char* name : {"Priority", "DataPage", "PGN", "Group"}) row.append_attribute(name) = "1";
            row.append_attribute("Erase") = "N";
            row.append_attribute("Mnemonic") = "";
        }
        save(document, path);
    }

    void breakDocument(const std::string& path) {
        std::string text = tessaro::readFile(path);
        text.resize(below(text.size() + 1));
        tessaro::replaceFile(path, text);
    }

    static void save(const pugi::xml_document& document, const std::string& path) {
        document.save_file(path.c_str(), "", pugi::format_raw | pugi::format_no_declaration);
    }

    std::mt19937 m_engine;
    bool m_stopping;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: tessaro_random_projects FOLDER COUNT [FIRST_SEED]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const unsigned long count = std::strtoul(argv[2], nullptr, 10);
    const unsigned long first = argc == 4 ? std::strtoul(argv[3], nullptr, 10) : 1;
    for (unsigned long n = 0; n < count; ++n) {
        const auto seed = std::uint32_t(first + n);
        char name[32];
        std::snprintf(name, sizeof name, "project-%05lu", first + n);
        const std::string project = joinPath(folder, name);
        std::filesystem::create_directories(project);
        tessaro::testing::RandomProject(seed).writeTo(project);
        if (seed % 2 == 1) Oddities(seed).apply(project);
    }
    return 0;
}
