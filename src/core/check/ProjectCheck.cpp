#include "core/check/ProjectCheck.h"

#include <array>
#include <concepts>
#include <iterator>
#include <map>
#include <optional>

#include "core/documents/Errors.h"
#include "core/documents/NumericText.h"
#include "core/documents/Paths.h"
#include "core/documents/XmlDocument.h"
#include "core/editors/FrameTable.h"
#include "core/editors/GroupTable.h"
#include "core/editors/PargenDocument.h"
#include "core/editors/RowRules.h"
#include "core/image/ConfigurationImage.h"
#include "core/image/SharedFindings.h"
#include "core/map/ProjectMap.h"
#include "core/map/SignalAnalysis.h"

namespace tessaro {

namespace {

// Where in a document: a row of a table (from 1), an element of pargen.xml, or the document as a whole.
struct Place {
    Place(std::size_t row) : row(row) {}
    Place(std::string_view element) : element(element) {}
    Place(const char* element) : element(element) {}

    std::size_t row = 0;
    std::string_view element;
};

// The findings of one document, and the reading of its values as the builder reads them. Each finding goes to the
// sink as it is made, in one Diagnostic whose strings keep their room from one finding to the next: the largest
// project has tens of thousands of them.
class DocumentFindings {
public:
    DocumentFindings(std::string file, DiagnosticSink& sink) : m_sink(sink) { m_finding.file = std::move(file); }

    void add(const Place& place, Severity severity, std::string message) {
        m_finding.message = std::move(message);
        send(place, severity);
    }

    // A finding whose message is written in place, into the room the last one left.
    template <typename WriteMessage>
    requires std::invocable<WriteMessage, std::string&>
    void add(const Place& place, Severity severity, WriteMessage writeMessage) {
        m_finding.message.clear();
        writeMessage(m_finding.message);
        send(place, severity);
    }

    // A reader of the row numbered from 1, whose failures are the builder's, sent to the sink at the row and the
    // attribute. One reader for a row, its attributes asked for in the builder's order, finds each where the last
    // one ended.
    RowReader reader(const XmlElement& row, std::size_t rowNumber) const {
        return RowReader(row, m_finding.file, rowNumber);
    }

    const char* text(RowReader& row, std::string_view name, std::string_view wantedType) {
        return row.text(name, wantedType, m_sink);
    }

    std::optional<std::int32_t> integer(RowReader& row, std::string_view name) { return row.integer(name, m_sink); }

    std::optional<std::int32_t> integer(const Place& place, std::string_view text) {
        if (const std::optional<std::int32_t> value = tryToInteger(text)) return value;
        add(place, Severity::error, notAnIntegerMessage(text));
        return std::nullopt;
    }

    // Warns when the value does not fit in the field's bits as an unsigned number; true when it fits.
    bool fits(const Place& place, const ImageField& field, std::int32_t value) {
        const std::string_view name = field.name;
        const auto bits = int(8 * field.width);
        const std::int64_t limit = std::int64_t(1) << bits;
        if (value >= 0 && value < limit) return true;
        const std::uint32_t stored = static_cast<std::uint32_t>(value) & std::uint32_t(limit - 1);
        add(place, Severity::warning,
            std::string(name) + " " + std::to_string(value) + " does not fit in its " + std::to_string(bits) +
                " bits: the image holds " + std::to_string(stored));
        return false;
    }

private:
    void send(const Place& place, Severity severity) {
        m_finding.row = place.row;
        if (!place.element.empty() || !m_finding.attribute.empty()) m_finding.attribute.assign(place.element);
        m_finding.severity = severity;
        m_sink.add(m_finding);
    }

    DiagnosticSink& m_sink;
    Diagnostic m_finding;
};

struct LoadedDocument {
    bool present = false;
    std::optional<XmlDocument> document;  // nothing when missing or unreadable
    std::optional<Diagnostic> failure;    // why it is unreadable
};

class ProjectChecker {
public:
    ProjectChecker(const std::string& folder, DiagnosticSink& sink) : m_folder(folder), m_sink(sink) {}

    // The documents are read first, since each one's rules need the others' counts; the findings then go out
    // document by document: the frames', the definitions', the groups', pargen.xml's and the image's.
    void run() {
        const LoadedDocument frameDocument = load(kFrameTableFileName);
        const LoadedDocument definitionDocument = load(kDefinitionsFileName);
        const LoadedDocument groupDocument = load(kGroupFileName);
        const LoadedDocument pargenDocument = load(kPargenFileName);

        const std::size_t groupCount = groupDocument.document ? rowsOf(groupDocument).size() : 0;
        std::optional<std::size_t> frameCount;
        sendFailure(frameDocument);
        if (frameDocument.document)
            frameCount = checkFrames(rowsOf(frameDocument), groupCount);
        else if (!frameDocument.present)
            frameCount = 0;
        sendFailure(definitionDocument);
        if (definitionDocument.document) checkDefinitions(rowsOf(definitionDocument), frameCount);
        sendFailure(groupDocument);
        if (groupDocument.document) checkGroups(rowsOf(groupDocument));
        sendFailure(pargenDocument);
        if (pargenDocument.document) checkPargen(*pargenDocument.document);

        const std::size_t needed = kHeaderSize + kFrameEntrySize * frameCount.value_or(0) +
                                   kDefinitionEntrySize * m_definitionsInImage + kGroupEntrySize * groupCount +
                                   (pargenDocument.present ? kGeneralBlockSize : 0);
        if (needed > kImageCapacity)
            m_sink.add({.file = imageFilePath(m_folder), .message = imageTooLargeMessage(needed)});
    }

private:
    std::string path(std::string_view name) const { return joinPath(m_folder, name); }

    LoadedDocument load(std::string_view name) {
        LoadedDocument loaded;
        const std::string file = path(name);
        loaded.present = XmlDocument::exists(file);
        if (!loaded.present) return loaded;
        loaded.document.emplace();
        try {
            loaded.document->load(file);
        } catch (const Error& failure) {
            loaded.failure = Diagnostic{.file = file, .message = failure.what()};
            loaded.document.reset();
        }
        return loaded;
    }

    void sendFailure(const LoadedDocument& loaded) {
        if (loaded.failure) m_sink.add(*loaded.failure);
    }

    static std::vector<XmlElement> rowsOf(const LoadedDocument& loaded) {
        return loaded.document->documentElement().children();
    }

    std::size_t checkFrames(const std::vector<XmlElement>& rows, std::size_t groupCount) {
        DocumentFindings out(path(kFrameTableFileName), m_sink);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const std::size_t place = i + 1;
            RowReader row = out.reader(rows[i], place);
            if (i == kFrameRows)
                out.add(place, Severity::warning,
                        "FrameJ1939.xml holds " + std::to_string(rows.size()) + " frames, more than the " +
                            std::to_string(kFrameRows) + " rows of the frame table");
            const auto priority = out.text(row, kFrameEntry.priority.name, "Integer");
            const auto dataPage = out.text(row, kFrameEntry.dataPage.name, "Integer");
            const auto pgn = out.text(row, kFrameEntry.pgn.name, "Integer");
            if (priority && dataPage && pgn)
                if (auto broken = checkFrameRow(int(i + 1), priority, dataPage, pgn))
                    out.add(place, Severity::error, std::move(*broken));
            if (const auto group = out.integer(row, kFrameEntry.group.name))
                if (out.fits(place, kFrameEntry.group, *group) && groupMissing(*group, groupCount))
                    out.add(place, Severity::warning, missingGroupText(*group, groupCount));
            if (const char* eraseText = out.text(row, kFrameEntry.erase.name, "String"))
                if (const std::string_view erase = eraseText; erase != "Y" && erase != "N" && !erase.empty()) {
                    const bool set = erase == "y";
                    out.add(place, Severity::warning,
                            "Erase '" + std::string(erase) + "' is neither Y nor N: the image holds " +
                                (set ? "1" : "0") + (set ? ", while the frame table shows it cleared" : ""));
                }
        }
        return rows.size();
    }

    void checkDefinitions(const std::vector<XmlElement>& rows, std::optional<std::size_t> frameCount) {
        DocumentFindings out(path(kDefinitionsFileName), m_sink);
        // Per frame, the first row that maps each of the frame bytes B1 to B8.
        std::map<std::int32_t, std::array<std::size_t, 9>> mappedBy;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const std::size_t rowNumber = i + 1;
            RowReader row = out.reader(rows[i], rowNumber);
            const std::size_t place = rowNumber;
            const auto frame = out.integer(row, kDefinitionEntry.frame.name);
            if (!frame) continue;
            if (*frame < 1) {
                out.add(place, Severity::error, frameNumberBelowOneMessage(rowNumber, *frame));
                continue;
            }
            if (frameCount && std::size_t(*frame) > *frameCount) {
                out.add(place, Severity::warning, leftOutDefinitionText(*frame, *frameCount));
                continue;
            }
            if (frameCount) ++m_definitionsInImage;
            out.fits(place, kDefinitionEntry.frame, *frame);
            const auto deviceId = out.text(row, kDefinitionEntry.deviceId.name, "Integer");
            const auto index = out.text(row, kDefinitionEntry.index.name, "Integer");
            if (deviceId && index)
                if (auto broken = checkDefinition(index, deviceId)) out.add(place, Severity::error, std::move(*broken));
            const auto registerCount = out.integer(row, kDefinitionEntry.registerCount.name);
            if (registerCount && out.fits(place, kDefinitionEntry.registerCount, *registerCount) && *registerCount > 7)
                out.add(
                    place, Severity::warning,
                    "Num_Reg " + std::to_string(*registerCount) + " is more than 7: a definition has at most 8 points");
            if (const auto kind = out.integer(row, kDefinitionEntry.typeReg.name))
                if (out.fits(place, kDefinitionEntry.typeReg, *kind) && namesNoRegisterKind(std::uint8_t(*kind)))
                    out.add(place, Severity::warning, otherRegisterKindText(unsigned(*kind)));
            if (!registerCount) continue;
            const unsigned lastRead = static_cast<std::uint8_t>(*registerCount);
            auto& frameBytes = mappedBy[*frame];
            std::array<bool, 9> warned{};
            for (unsigned k = 0; k < 8 && k <= lastRead; ++k) {
                const ImageField& field = kDefinitionEntry.positions[k];
                const auto position = out.integer(row, field.name);
                if (!position || !out.fits(place, field, *position)) continue;
                for (const unsigned nibble : {unsigned(*position) >> 4, unsigned(*position) & 0x0F}) {
                    if (namesNoFrameByte(nibble)) {
                        out.add(place, Severity::warning, strayNibbleText(field.name, unsigned(*position), nibble));
                    } else if (nibble > 0) {
                        const std::size_t first = frameBytes[nibble];
                        if (first == 0) {
                            frameBytes[nibble] = rowNumber;
                        } else if (first != rowNumber && !warned[nibble]) {
                            warned[nibble] = true;
                            out.add(place, Severity::warning, [&](std::string& message) {
                                appendByteMappedAgainText(message, nibble, *frame, first);
                            });
                        }
                    }
                }
            }
        }
    }

    void checkGroups(const std::vector<XmlElement>& rows) {
        DocumentFindings out(path(kGroupFileName), m_sink);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const std::size_t place = i + 1;
            if (i == kGroupRows)
                out.add(place, Severity::warning,
                        "Group.xml holds " + std::to_string(rows.size()) + " groups, more than the " +
                            std::to_string(kGroupRows) + " rows of the groups editor");
            RowReader row = out.reader(rows[i], place);
            if (const auto cyclicTime = out.text(row, kGroupEntry.cyclicTime.name, "Integer"))
                if (auto broken = checkGroupRow(int(i + 1), cyclicTime))
                    out.add(place, Severity::error, std::move(*broken));
        }
    }

    void checkPargen(const XmlDocument& document) {
        DocumentFindings out(path(kPargenFileName), m_sink);
        const std::optional<XmlElement> root = document.findTopLevel(kPargenRoot);
        if (!root) {
            out.add("", Severity::error, missingGeneralParameterMessage());
            return;
        }
        struct ListRule {
            std::string_view element;
            std::int32_t last;
            const char* list;
        };
        const ListRule lists[] = {{"BR_CAN", std::int32_t(kCanBaudRates.size()) - 1, "the J1939 baud-rate list"},
                                  {"Select_Ser", 1, "0 (RS485) and 1 (RS232)"},
                                  {"Baud_Ser", std::int32_t(kRtuBaudRates.size()) - 1, "the Modbus baud-rate list"},
                                  {"Par_Ser", std::int32_t(kParities.size()) - 1, "the parity list"},
                                  {"Stop_Ser", std::int32_t(kStopBits.size()) - 1, "the stop-bit list"}};
        for (const std::string_view name : kPargenElements) {
            const Place place(name);
            const std::optional<XmlElement> element = root->findChild(name);
            if (!element) {
                out.add(place, Severity::error, missingPargenElementMessage(name));
                continue;
            }
            const auto value = out.integer(place, element->text());
            if (!value) continue;
            for (const ListRule& rule : lists)
                if (rule.element == name && (*value < 0 || *value > rule.last))
                    out.add(place, Severity::warning,
                            std::string(name) + " " + std::to_string(*value) + " is not among " + rule.list +
                                " (0 to " + std::to_string(rule.last) + ")");
        }
        if (const std::optional<PargenSettings> settings = readPargen(path(kPargenFileName)).content)
            if (auto broken = validatePargen(*settings)) out.add("", Severity::error, std::move(*broken));
    }

    std::string m_folder;
    DiagnosticSink& m_sink;
    std::size_t m_definitionsInImage = 0;
};

}  // namespace

namespace {

void checkSignals(const std::string& projectFolder, const std::string& databasePath, const SignalDatabase& database,
                  DiagnosticSink& sink) {
    // Each a warning at its line of the database.
    for (const Diagnostic& note : database.malformed) sink.add(note);
    std::optional<ProjectMap> map;
    try {
        map = buildProjectMap(projectFolder);
    } catch (const Error&) {
        // The documents' own findings say why; without a map there are no bytes to look at.
        return;
    }
    const std::string definitions = joinPath(projectFolder, kDefinitionsFileName);
    for (const FrameMap& frame : map->frames)
        for (const SignalFinding& finding : analyseFrameSignals(database, frame).findings)
            if (finding.kind != SignalFindingKind::uncoveredByte) {
                Diagnostic placed = finding.diagnostic;
                placed.file = definitions;
                sink.add(placed);
            }
}

}  // namespace

void appendCheckFindings(MapTable& table, const std::vector<Diagnostic>& findings) {
    table.rows.reserve(table.rows.size() + findings.size());
    for (const Diagnostic& finding : findings)
        table.rows.push_back({std::to_string(table.rows.size() + 1), std::string(), findingLineByName(finding)});
}

void checkProject(const std::string& projectFolder, DiagnosticSink& sink, const std::string& toolFolder,
                  const std::optional<std::string>& databaseFile) {
    const std::optional<std::string> databasePath =
        databaseFile ? databaseFile : signalDatabasePath(projectFolder, toolFolder);
    // Read first: a database that cannot be read stops the check before it has sent anything.
    std::optional<SignalDatabase> database;
    if (databasePath) database = loadSignalDatabase(*databasePath);
    ProjectChecker(projectFolder, sink).run();
    if (database) checkSignals(projectFolder, *databasePath, *database, sink);
}

std::vector<Diagnostic> checkProject(const std::string& projectFolder, const std::string& toolFolder,
                                     const std::optional<std::string>& databaseFile) {
    DiagnosticList findings;
    checkProject(projectFolder, findings, toolFolder, databaseFile);
    return std::move(findings.items);
}

}  // namespace tessaro
