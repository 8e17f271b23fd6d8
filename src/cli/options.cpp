/*
 * Turns the argument vector into a filled CliOptions, or into an exit code when the run ends here.
 * Tables pair flags with pointers to the FilterSettings members they set, so the registration
 * loops and the copying at the end need no code per flag. CLI11 keeps references to the variables
 * it fills: mostly locals, which reach the settings only after a successful parse, while --quality
 * and --quiet are bound straight to the caller's struct. The copying order matters, since the
 * simple noise and reduction values go in first and the per-band values then overwrite them.
 */
#include "cli/options.h"

#include <CLI/CLI.hpp>

#include <map>

namespace {

// Defaults that do visible good on a typical noisy photograph.
constexpr int kDefaultNoise = 15;
constexpr int kDefaultReduction = 80;
constexpr int kDefaultNlMeansAmount = 75;
constexpr int kDefaultNlMeansSpeed = 7;

const char* const kDescription =
    "Removes noise from a photograph and writes the result to a new file.\n"
    "\n"
    "  quenlor-cli [options] INPUT OUTPUT\n"
    "  quenlor-cli --filter stack [options] INPUT1 INPUT2 [INPUT3 ...] OUTPUT\n"
    "\n"
    "The output format follows OUTPUT's extension (.jpg, .png, .tif, .bmp, ...).\n"
    "Standard Filter: the best --noise follows the noise's standard deviation\n"
    "(sigma, on the 0..255 scale) almost one to one: noise 15 suits sigma 15.\n"
    "Vellic Averaging: the best --nl-amount is about 4.5 times the noise's sigma.";

// One flag that drives two settings: giving it switches the adjustment on and stores its amount.
// The bounds are inclusive and go to CLI::Range, so a value outside them ends the parse with an
// error.
struct AdjustmentOption {
  const char* name;
  const char* help;
  int low;
  int high;
  // Pointers to members name a field of any FilterSettings; they are applied to the caller's
  // object only after parsing.
  bool FilterSettings::*enabled;
  int FilterSettings::*amount;
};

// The row order is also the order in which the options are registered. A neutral amount such as
// --contrast 100 still enables its adjustment, because the flag's presence decides and not its
// value.
const AdjustmentOption kAdjustments[] = {
    {"--sharpen", "Sharpen with this amount (0..100)", 0, 100, &FilterSettings::sharpenEnabled,
     &FilterSettings::sharpenAmount},
    {"--brightness", "Brightness in per cent (0..150, 100 leaves it)", 0, 150,
     &FilterSettings::brightnessEnabled, &FilterSettings::brightnessAmount},
    {"--contrast", "Contrast in per cent (0..150, 100 leaves it)", 0, 150,
     &FilterSettings::contrastEnabled, &FilterSettings::contrastAmount},
    {"--gamma", "Gamma in per cent (0..200, 100 leaves it)", 0, 200, &FilterSettings::gammaEnabled,
     &FilterSettings::gammaAmount},
    {"--hue", "Hue turn in per cent (0..200: -180..+180 degrees, 100 leaves it)", 0, 200,
     &FilterSettings::hueEnabled, &FilterSettings::hueAmount},
    {"--saturation", "Saturation in per cent (0..200)", 0, 200,
     &FilterSettings::saturationEnabled, &FilterSettings::saturationAmount},
};

// Unlike an adjustment, a band has no switch of its own and no bounds: the registration loop gives
// every band the range 0..100.
struct BandOption {
  const char* name;
  const char* help;
  int FilterSettings::*field;
};

const BandOption kNoiseBands[] = {
    {"--noise-high", "Noise level of the high frequencies", &FilterSettings::noiseLevelHigh},
    {"--noise-mid", "Noise level of the mid frequencies", &FilterSettings::noiseLevelMid},
    {"--noise-low", "Noise level of the low frequencies", &FilterSettings::noiseLevelLow},
    {"--noise-y", "Noise level of the luma channel Y", &FilterSettings::noiseLevelY},
    {"--noise-cr", "Noise level of the red-difference channel Cr", &FilterSettings::noiseLevelCr},
    {"--noise-cb", "Noise level of the blue-difference channel Cb", &FilterSettings::noiseLevelCb},
};

const BandOption kReductionBands[] = {
    {"--reduction-high", "Reduction amount of the high frequencies",
     &FilterSettings::reductionAmountHigh},
    {"--reduction-mid", "Reduction amount of the mid frequencies",
     &FilterSettings::reductionAmountMid},
    {"--reduction-low", "Reduction amount of the low frequencies",
     &FilterSettings::reductionAmountLow},
    {"--reduction-y", "Reduction amount of the luma channel Y", &FilterSettings::reductionAmountY},
    {"--reduction-cr", "Reduction amount of the channel Cr", &FilterSettings::reductionAmountCr},
    {"--reduction-cb", "Reduction amount of the channel Cb", &FilterSettings::reductionAmountCb},
};

}  // namespace

// The options are complete only when nullopt comes back. On an exit code they may be partly
// written: a wrong number of inputs, for example, is found after output and inputs have been
// stored.
std::optional<int> ParseCommandLine(int argc, char** argv, CliOptions& options) {
  CLI::App app{kDescription, "quenlor-cli"};
  app.get_formatter()->column_width(34);

  std::vector<std::string> files;
  // One list takes inputs and output together, since the number of inputs varies; it is split
  // after parsing. The -1 means no upper limit, and the minimum of 2 guarantees an input besides
  // the output.
  app.add_option("FILES", files, "Input file(s), then the output file")->required()->expected(2, -1);

  // The keys must be lower case, because the lookup after parsing lowers the typed name first.
  const std::map<std::string, FilterType> filters{{"standard", FilterType::Standard},
                                                  {"iterative", FilterType::Iterative},
                                                  {"nlmeans", FilterType::NLMeans},
                                                  {"stack", FilterType::Stack}};
  std::string filterName = "standard";
  app.add_option("--filter", filterName,
                 "standard (multi-scale), iterative (tensor diffusion, for salt-and-pepper\n"
                 "noise and heavy JPEG artefacts), nlmeans (Vellic Averaging) or stack\n"
                 "(mean of several shots of one scene)")
      ->check(CLI::IsMember(filters, CLI::ignore_case))
      ->capture_default_str();

  int noise = kDefaultNoise;
  int reduction = kDefaultReduction;
  app.add_option("-n,--noise", noise, "Noise level of every band and channel (0..100)")
      ->check(CLI::Range(0, 100))
      ->capture_default_str();
  app.add_option("-r,--reduction", reduction,
                 "Noise reduction amount of every band and channel (0..100)")
      ->check(CLI::Range(0, 100))
      ->capture_default_str();

  // Per-band and per-channel values override the simple ones.
  std::vector<std::pair<const BandOption*, std::optional<int>>> bands;
  // An empty optional marks a flag that was not given, which a number could not do: 0 is a valid
  // level.
  for (const BandOption& band : kNoiseBands) bands.push_back({&band, std::nullopt});
  for (const BandOption& band : kReductionBands) bands.push_back({&band, std::nullopt});
  // CLI11 keeps a reference to each value inside the vector until the parse. The vector must
  // therefore be full before this loop starts; a later push_back could move its elements and leave
  // those references dangling.
  for (auto& [band, value] : bands) {
    app.add_option(band->name, value, std::string(band->help) + " (0..100; default: the simple value)")
        ->check(CLI::Range(0, 100))
        ->group("Standard Filter, advanced");
  }

  std::vector<std::pair<const AdjustmentOption*, std::optional<int>>> adjustments;
  for (const AdjustmentOption& adjustment : kAdjustments) adjustments.push_back({&adjustment, std::nullopt});
  // As with the bands, the elements must not move between this registration and the parse.
  for (auto& [adjustment, value] : adjustments) {
    app.add_option(adjustment->name, value, std::string(adjustment->help) + "; off unless given")
        ->check(CLI::Range(adjustment->low, adjustment->high))
        ->group("Colour adjustments");
  }

  std::uint32_t iterations = 50;
  float smoothing = 0.5f;
  app.add_option("--iterations", iterations, "Iterative Filter: number of iterations")
      ->check(CLI::Range(0u, 100000u))
      ->capture_default_str()
      ->group("Iterative Filter");
  app.add_option("--smoothing", smoothing, "Iterative Filter: smoothing factor")
      ->check(CLI::Range(0.0f, 100.0f))
      ->capture_default_str()
      ->group("Iterative Filter");

  int nlAmount = kDefaultNlMeansAmount;
  int nlSpeed = kDefaultNlMeansSpeed;
  app.add_option("--nl-amount", nlAmount,
                 "Vellic Averaging: noise reduction amount (0..100; best about 4.5 x sigma)")
      ->check(CLI::Range(0, 100))
      ->capture_default_str()
      ->group("Vellic Averaging");
  app.add_option("--nl-speed", nlSpeed,
                 "Vellic Averaging: 7 (fastest) .. 39 (most precise, much slower)")
      ->check(CLI::Range(7, 39))
      ->capture_default_str()
      ->group("Vellic Averaging");

  app.add_option("-q,--quality", options.quality,
                 "JPEG quality of the output (1..100); every other format is written\n"
                 "with its own defaults")
      ->check(CLI::Range(1, 100))
      ->capture_default_str();
  app.add_flag("--quiet", options.quiet, "Show no progress");

  try {
    // CallForHelp derives from ParseError, so its handler has to come first; otherwise --help
    // would be reported as an error with code 2. For help, exit prints the text and returns 0.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "quenlor-cli: %s\n", e.what());
    std::fprintf(stderr, "Run 'quenlor-cli --help' for the options.\n");
    return 2;
  }

  // The check accepts any case but leaves the name as typed, so "NLMeans" has to become "nlmeans"
  // here; at() would throw on a key it does not find.
  options.filter = filters.at(CLI::detail::to_lower(filterName));
  // The last name is the output: "a.png b.png out.png" gives the inputs a.png and b.png. back()
  // needs a non-empty list, which the minimum of two names ensures.
  options.output = files.back();
  files.pop_back();
  options.inputs = files;
  if (options.filter != FilterType::Stack && options.inputs.size() != 1) {
    std::fprintf(stderr,
                 "quenlor-cli: give one input and one output (only --filter stack takes several "
                 "inputs)\n");
    return 2;
  }

  FilterSettings& settings = options.settings;
  settings.filterType = options.filter;
  // These two calls must precede the band loop. With "-n 20 --noise-cb 40" every level becomes 20
  // first, then Cb alone is raised to 40; the other order would lose the 40.
  settings.SetAllNoiseLevels(noise);
  settings.SetAllReductionAmounts(reduction);
  for (const auto& [band, value] : bands) {
    // Tests whether the flag was given, not whether its value is non-zero, so --noise-low 0 does
    // override the simple value.
    if (value) settings.*(band->field) = *value;
  }
  for (const auto& [adjustment, value] : adjustments) {
    if (value) {
      settings.*(adjustment->enabled) = true;
      settings.*(adjustment->amount) = *value;
    }
  }
  // Stored whichever filter was chosen, so an option of another filter is accepted without an
  // error.
  settings.iterativeMaxIterations = iterations;
  settings.iterativeSmoothing = smoothing;
  settings.nlMeansAmount = nlAmount;
  settings.nlMeansSpeed = nlSpeed;
  return std::nullopt;
}
