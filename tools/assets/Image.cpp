// Parallel picture rendering and box blur.
#include "tools/assets/Image.h"

#include <algorithm>
#include <atomic>
#include <thread>

// Shares loop indices among threads through one atomic counter, and renders and blurs pictures on
// top of that. renderImage and boxPass give each index its own row or column, so the bodies write
// separate pixels and need no lock. The calling thread works as well, and the joins mean that the
// picture is complete on return.
void parallelFor(int count, const std::function<void(int)>& body)
{
    // hardware_concurrency may return 0, so at least one worker is kept; with a count of 0 it
    // stops at once.
    const int threads = std::max(1, std::min<int>(count, int(std::thread::hardware_concurrency())));
    std::atomic<int> next{0};
    auto worker = [&] {
        for (int i; (i = next.fetch_add(1)) < count;)
            body(i);
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(worker);
    worker();
    for (std::thread& t : pool)
        t.join();
}

Image renderImage(int width, int height, const Shader& shade, int samples)
{
    Image image(width, height);
    parallelFor(height, [&](int y) {
        for (int x = 0; x < width; ++x) {
            Rgb sum;
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx)
                    sum = sum + shade((x + (sx + 0.5) / samples) / width, (y + (sy + 0.5) / samples) / height);
            image.at(x, y) = sum * (1.0 / (samples * samples));
        }
    });
    return image;
}

namespace {

// One box pass along rows (or columns when transposed).
void boxPass(const Image& in, Image& out, int radius, bool wrap, bool vertical)
{
    const int length = vertical ? in.height : in.width, lines = vertical ? in.width : in.height;
    parallelFor(lines, [&](int line) {
        auto get = [&](int i) -> const Rgb& {
            if (wrap)
                i = ((i % length) + length) % length;
            else
                i = std::clamp(i, 0, length - 1);
            return vertical ? in.at(line, i) : in.at(i, line);
        };
        Rgb sum;
        for (int i = -radius; i <= radius; ++i)
            sum = sum + get(i);
        const double k = 1.0 / (2 * radius + 1);
        for (int i = 0; i < length; ++i) {
            (vertical ? out.at(line, i) : out.at(i, line)) = sum * k;
            // Slides the window one pixel: with radius 2, moving from 5 to 6 adds pixel 8 and
            // drops pixel 3, so the cost per pixel does not grow with the radius.
            sum = sum + get(i + radius + 1) - get(i - radius);
        }
    });
}

} // namespace

Image blur(const Image& image, int radius, bool wrap)
{
    Image a = image, b = image;
    for (int pass = 0; pass < 3; ++pass) {
        // boxPass still reads pixels behind the one it writes, so source and target must differ;
        // the column pass brings the result back into a.
        boxPass(a, b, radius, wrap, false);
        boxPass(b, a, radius, wrap, true);
    }
    return a;
}
