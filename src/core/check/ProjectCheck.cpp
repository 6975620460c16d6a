#include "core/check/ProjectCheck.h"

#include <array>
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
    Place(std::string element) : element(std::move(element)) {}
    Place(const char* element) : element(element) {}

    std::size_t row = 0;
    std::string element;
};

// The findings of one document, and the reading of its values as the builder reads them.
class DocumentFindings {
public:
    DocumentFindings(std::string file, std::vector<Diagnostic>& findings)
        : m_file(std::move(file)), m_findings(findings) {}

    void add(const Place& place, Severity severity, std::string message) {
        m_findings.push_back({.file = m_file,
                              .row = place.row,
                              .attribute = place.element,
                              .severity = severity,
                              .message = std::move(message)});
    }

    // The attribute's text, or nothing (and the builder's failure) when it is absent.
    std::optional<std::string> text(const Place& place, const XmlElement& row, std::string_view name,
                                    std::string_view wantedType) {
        if (const char* value = RowReader(row).find(name)) return value;
        add(place, Severity::error, nullConversionMessage(wantedType));
        return std::nullopt;
    }

    std::optional<std::int32_t> integer(const Place& place, std::string_view text) {
        try {
            return toInteger(text);
        } catch (const Error& failure) {
            add(place, Severity::error, failure.what());
            return std::nullopt;
        }
    }

    std::optional<std::int32_t> integer(const Place& place, const XmlElement& row, std::string_view name) {
        const std::optional<std::string> value = text(place, row, name, "Integer");
        return value ? integer(place, *value) : std::nullopt;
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
    std::string m_file;
    std::vector<Diagnostic>& m_findings;
};

struct LoadedDocument {
    bool present = false;
    std::optional<XmlDocument> document;  // nothing when missing or unreadable
};

class ProjectChecker {
public:
    explicit ProjectChecker(const std::string& folder) : m_folder(folder) {}

    std::vector<Diagnostic> run() {
        std::vector<Diagnostic> frames, definitions, groups, pargen, image;
        const LoadedDocument frameDocument = load(kFrameTableFileName, frames);
        const LoadedDocument definitionDocument = load(kDefinitionsFileName, definitions);
        const LoadedDocument groupDocument = load(kGroupFileName, groups);
        const LoadedDocument pargenDocument = load(kPargenFileName, pargen);

        const std::size_t groupCount = groupDocument.document ? rowsOf(groupDocument).size() : 0;
        std::optional<std::size_t> frameCount;
        if (frameDocument.document)
            frameCount = checkFrames(rowsOf(frameDocument), groupCount, frames);
        else if (!frameDocument.present)
            frameCount = 0;
        if (definitionDocument.document) checkDefinitions(rowsOf(definitionDocument), frameCount, definitions);
        if (groupDocument.document) checkGroups(rowsOf(groupDocument), groups);
        if (pargenDocument.document) checkPargen(*pargenDocument.document, pargen);

        const std::size_t needed = kHeaderSize + kFrameEntrySize * frameCount.value_or(0) +
                                   kDefinitionEntrySize * m_definitionsInImage + kGroupEntrySize * groupCount +
                                   (pargenDocument.present ? kGeneralBlockSize : 0);
        if (needed > kImageCapacity)
            image.push_back({.file = imageFilePath(m_folder), .message = imageTooLargeMessage(needed)});

        std::vector<Diagnostic> all;
        for (auto* part : {&frames, &definitions, &groups, &pargen, &image})
            all.insert(all.end(), std::make_move_iterator(part->begin()), std::make_move_iterator(part->end()));
        return all;
    }

private:
    std::string path(std::string_view name) const { return joinPath(m_folder, name); }

    LoadedDocument load(std::string_view name, std::vector<Diagnostic>& findings) {
        LoadedDocument loaded;
        const std::string file = path(name);
        loaded.present = XmlDocument::exists(file);
        if (!loaded.present) return loaded;
        loaded.document.emplace();
        try {
            loaded.document->load(file);
        } catch (const Error& failure) {
            findings.push_back({.file = file, .message = failure.what()});
            loaded.document.reset();
        }
        return loaded;
    }

    static std::vector<XmlElement> rowsOf(const LoadedDocument& loaded) {
        return loaded.document->documentElement().children();
    }

    std::size_t checkFrames(const std::vector<XmlElement>& rows, std::size_t groupCount,
                            std::vector<Diagnostic>& findings) {
        DocumentFindings out(path(kFrameTableFileName), findings);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const XmlElement& row = rows[i];
            const std::size_t place = i + 1;
            if (i == kFrameRows)
                out.add(place, Severity::warning,
                        "FrameJ1939.xml holds " + std::to_string(rows.size()) + " frames, more than the " +
                            std::to_string(kFrameRows) + " rows of the frame table");
            const auto priority = out.text(place, row, kFrameEntry.priority.name, "Integer");
            const auto dataPage = out.text(place, row, kFrameEntry.dataPage.name, "Integer");
            const auto pgn = out.text(place, row, kFrameEntry.pgn.name, "Integer");
            if (priority && dataPage && pgn)
                if (auto broken = checkFrameRow(int(i + 1), *priority, *dataPage, *pgn))
                    out.add(place, Severity::error, std::move(*broken));
            if (const auto group = out.integer(place, row, kFrameEntry.group.name))
                if (out.fits(place, kFrameEntry.group, *group) && groupMissing(*group, groupCount))
                    out.add(place, Severity::warning, missingGroupText(*group, groupCount));
            if (const auto erase = out.text(place, row, kFrameEntry.erase.name, "String"))
                if (*erase != "Y" && *erase != "N" && !erase->empty()) {
                    const bool set = *erase == "y";
                    out.add(place, Severity::warning,
                            "Erase '" + *erase + "' is neither Y nor N: the image holds " + (set ? "1" : "0") +
                                (set ? ", while the frame table shows it cleared" : ""));
                }
        }
        return rows.size();
    }

    void checkDefinitions(const std::vector<XmlElement>& rows, std::optional<std::size_t> frameCount,
                          std::vector<Diagnostic>& findings) {
        DocumentFindings out(path(kDefinitionsFileName), findings);
        // Per frame, the first row that maps each of the frame bytes B1 to B8.
        std::map<std::int32_t, std::array<std::size_t, 9>> mappedBy;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const XmlElement& row = rows[i];
            const std::size_t rowNumber = i + 1;
            const std::size_t place = rowNumber;
            const auto frame = out.integer(place, row, kDefinitionEntry.frame.name);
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
            const auto deviceId = out.text(place, row, kDefinitionEntry.deviceId.name, "Integer");
            const auto index = out.text(place, row, kDefinitionEntry.index.name, "Integer");
            if (deviceId && index)
                if (auto broken = checkDefinition(*index, *deviceId))
                    out.add(place, Severity::error, std::move(*broken));
            const auto registerCount = out.integer(place, row, kDefinitionEntry.registerCount.name);
            if (registerCount && out.fits(place, kDefinitionEntry.registerCount, *registerCount) && *registerCount > 7)
                out.add(
                    place, Severity::warning,
                    "Num_Reg " + std::to_string(*registerCount) + " is more than 7: a definition has at most 8 points");
            if (const auto kind = out.integer(place, row, kDefinitionEntry.typeReg.name))
                if (out.fits(place, kDefinitionEntry.typeReg, *kind) && namesNoRegisterKind(std::uint8_t(*kind)))
                    out.add(place, Severity::warning, otherRegisterKindText(unsigned(*kind)));
            if (!registerCount) continue;
            const unsigned lastRead = static_cast<std::uint8_t>(*registerCount);
            auto& frameBytes = mappedBy[*frame];
            std::array<bool, 9> warned{};
            for (unsigned k = 0; k < 8 && k <= lastRead; ++k) {
                const ImageField& field = kDefinitionEntry.positions[k];
                const auto position = out.integer(place, row, field.name);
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
                            out.add(place, Severity::warning, byteMappedAgainText(nibble, *frame, first));
                        }
                    }
                }
            }
        }
    }

    void checkGroups(const std::vector<XmlElement>& rows, std::vector<Diagnostic>& findings) {
        DocumentFindings out(path(kGroupFileName), findings);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const std::size_t place = i + 1;
            if (i == kGroupRows)
                out.add(place, Severity::warning,
                        "Group.xml holds " + std::to_string(rows.size()) + " groups, more than the " +
                            std::to_string(kGroupRows) + " rows of the groups editor");
            if (const auto cyclicTime = out.text(place, rows[i], kGroupEntry.cyclicTime.name, "Integer"))
                if (auto broken = checkGroupRow(int(i + 1), *cyclicTime))
                    out.add(place, Severity::error, std::move(*broken));
        }
    }

    void checkPargen(const XmlDocument& document, std::vector<Diagnostic>& findings) {
        DocumentFindings out(path(kPargenFileName), findings);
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
            const std::string place(name);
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
                            place + " " + std::to_string(*value) + " is not among " + rule.list + " (0 to " +
                                std::to_string(rule.last) + ")");
        }
        if (const std::optional<PargenSettings> settings = readPargen(path(kPargenFileName)).content)
            if (auto broken = validatePargen(*settings)) out.add("", Severity::error, std::move(*broken));
    }

    std::string m_folder;
    std::size_t m_definitionsInImage = 0;
};

}  // namespace

namespace {

void checkSignals(const std::string& projectFolder, const std::string& databasePath,
                  std::vector<Diagnostic>& findings) {
    const SignalDatabase database = loadSignalDatabase(databasePath);
    // Each a warning at its line of the database.
    findings.insert(findings.end(), database.malformed.begin(), database.malformed.end());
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
                findings.push_back(finding.diagnostic);
                findings.back().file = definitions;
            }
}

}  // namespace

void appendCheckFindings(MapTable& table, const std::vector<Diagnostic>& findings) {
    table.rows.reserve(table.rows.size() + findings.size());
    for (const Diagnostic& finding : findings)
        table.rows.push_back({std::to_string(table.rows.size() + 1), std::string(), findingLineByName(finding)});
}

std::vector<Diagnostic> checkProject(const std::string& projectFolder, const std::string& toolFolder,
                                     const std::optional<std::string>& databaseFile) {
    std::vector<Diagnostic> findings = ProjectChecker(projectFolder).run();
    const std::optional<std::string> database =
        databaseFile ? databaseFile : signalDatabasePath(projectFolder, toolFolder);
    if (database) checkSignals(projectFolder, *database, findings);
    return findings;
}

}  // namespace tessaro
