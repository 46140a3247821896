// Build step: writes the source that gives the application library the digest of the canvas
// module built with it, so that it opens no other module's bytes.
//   canvas_module_digest MODULE OUTPUT.cpp
#include <QFile>

#include <cstdio>
#include <string_view>

#include "app/canvas_module_digest.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: canvas_module_digest MODULE OUTPUT.cpp\n");
        return 2;
    }
    QFile module(QString::fromLocal8Bit(argv[1]));
    if (!module.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "canvas_module_digest: cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray bytes = module.readAll();
    const QByteArray digest = norv::canvasModuleDigest(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    if (digest.isEmpty()) {
        std::fprintf(stderr, "canvas_module_digest: %s is not a whole shared library\n", argv[1]);
        return 1;
    }
    const QByteArray source = "// Written by the build (tools/canvas_module_digest.cpp).\n"
                              "namespace norv {\n"
                              "extern const char* const kBuiltCanvasModuleDigest;\n"
                              "const char* const kBuiltCanvasModuleDigest = \"" + digest + "\";\n"
                              "} // namespace norv\n";
    // Rewritten only when it changes: the application library relinks only then.
    QFile output(QString::fromLocal8Bit(argv[2]));
    if (output.open(QIODevice::ReadOnly) && output.readAll() == source)
        return 0;
    output.close();
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate) || output.write(source) != source.size()) {
        std::fprintf(stderr, "canvas_module_digest: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
