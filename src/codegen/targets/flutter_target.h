#pragma once
// Target flutter: each icon as a Flutter widget with a CustomPainter, in Dart.
#include "codegen/codegen_model.h"

#include <map>
#include <string>
#include <vector>

namespace norv {

class FlutterTarget final : public CodegenTarget {
public:
    CodegenTargetKind kind() const override { return CodegenTargetKind::flutter; }
    // "flutter/<file>.dart" per job in job order, then "flutter/icons.dart" with the barrel on.
    std::vector<CodegenOutput> emit(const std::vector<CodegenJob>& jobs, const CodegenOptions& options) const override;
    // The same, naming what each icon loses: stroke widths under uneven scales, dash
    // patterns it cannot place.
    std::vector<CodegenOutput> emitWithWarnings(const std::vector<CodegenJob>& jobs, const CodegenOptions& options,
                                                std::vector<CodegenWarning>& warnings) const override;

    // The file name of each job: ASCII snake case, shortened to fit, distinct, never the
    // barrel's name.
    static std::vector<std::string> fileNames(const std::vector<CodegenJob>& jobs);
    // The class name of each job: a public ASCII Dart identifier (Dart refuses other
    // letters), never a keyword or a Flutter type the file or its users import; distinct.
    static std::vector<std::string> classNames(const std::vector<CodegenJob>& jobs);
    // The Dart field name of every token name of the map; distinct tokens stay distinct.
    static std::map<std::string, std::string> tokenIdentifiers(const CodegenTokenMap& tokenMap);
};

} // namespace norv
