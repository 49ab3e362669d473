// instruments.cpp -- synthesis of every instrument of the soundtrack (see instruments.h).
//
// Drums are one-shot samples built from sines with falling pitch, filtered noise and
// clusters of square waves. Pitched instruments are additive: a band-limited spectrum per
// cycle, so a "filter sweep" is a spectrum whose brightness falls cycle by cycle, and loops
// hold a whole number of cycles of every partial, so they join without a click.
#include "tools/songgen/instruments.h"

#include "tools/songgen/synth.h"

#include <algorithm>
#include <array>

namespace {

// Drums are recorded at the rate C-4 plays with these relative notes: 8,363 Hz times 2 or 4.
constexpr int8_t drumLowRelativeNote = 12; // 16,726 Hz
constexpr int8_t drumHighRelativeNote = 24; // 33,452 Hz
constexpr uint32_t drumLowRate = 16726;
constexpr uint32_t drumHighRate = 33452;

// A 32-frame cycle at 8,363 Hz is 261.3 Hz, two cents below C-4; 2.4 finetune steps of 1/128
// semitone lift it, and 64- or 128-frame cycles are one or two octaves of relative note up.
constexpr int8_t cycleFinetune = 2;
constexpr int8_t relativeNoteForCycle(uint32_t cycleFrames) {
    return cycleFrames == 32 ? 0 : cycleFrames == 64 ? 12 : 24;
}

constexpr int32_t samplePeak = 30000; // a little headroom under full scale for interpolation

// The saturation baked into a sample (synthSaturate's drive, Q8): the held tones carry more level
// per peak, so the song is louder without clipping. The kick and snare are only rounded: a drum
// bent flat stays near its peak for the whole beat, where the held tones' peaks meet it, and the
// song's loudest moments are those meetings on the beat.
constexpr int32_t drumDrive = 256;
constexpr int32_t bassDrive = 512;
constexpr int32_t pluckDrive = 512;
constexpr int32_t padDrive = 2048;
constexpr int32_t leadDrive = 1024;

std::vector<int16_t> saturated(std::vector<int32_t> frames, int32_t driveQ8) {
    synthSaturate(frames, driveQ8);
    return synthNormalise(frames, samplePeak);
}

// The same for a tone made of whole periods of periodFrames frames, each centred on zero again
// afterwards: bending a wave that is not symmetric shifts its centre, and a held note would add
// that offset to the mix. The centres move slowly from period to period, so nothing clicks.
std::vector<int16_t> saturatedTone(std::vector<int32_t> frames, int32_t driveQ8, uint32_t periodFrames) {
    synthSaturate(frames, driveQ8);
    for (size_t start = 0; start < frames.size(); start += periodFrames) {
        const size_t end = std::min(frames.size(), start + periodFrames);
        int64_t sum = 0;
        for (size_t i = start; i < end; ++i) sum += frames[i];
        const int64_t count = static_cast<int64_t>(end - start);
        const int32_t centre = static_cast<int32_t>((sum >= 0 ? sum + count / 2 : sum - count / 2) / count);
        for (size_t i = start; i < end; ++i) frames[i] -= centre;
    }
    return synthNormalise(frames, samplePeak);
}

// exp(-1 / tauFrames) in Q16, by its first-order approximation (tau is always >> 1 here).
uint32_t decayQ16(uint32_t tauFrames) { return 65536 - 65536 / tauFrames; }

// Phase step of a tone of milliHertz at frameRate, for a 2^32 turn.
uint32_t phaseStep(uint64_t milliHertz, uint32_t frameRate) {
    return static_cast<uint32_t>((milliHertz << 32) / (uint64_t{frameRate} * 1000));
}

// An exponential fade in Q30, advanced one frame per next().
struct Fade {
    uint32_t decay; // Q16 per frame
    int64_t gainQ30 = int64_t{1} << 30;
    int64_t next() {
        const int64_t current = gainQ30;
        gainQ30 = gainQ30 * decay >> 16;
        return current;
    }
};

XmInstrument oneShot(const char* name, std::vector<int16_t> frames, int8_t relativeNote, bool eightBit) {
    XmInstrument instrument;
    instrument.name = name;
    instrument.sample.name = name;
    instrument.sample.frames = std::move(frames);
    instrument.sample.eightBit = eightBit;
    instrument.sample.relativeNote = relativeNote;
    return instrument;
}

XmInstrument looped(const char* name, std::vector<int16_t> frames, uint32_t loopStart, uint32_t cycleFrames) {
    XmInstrument instrument;
    instrument.name = name;
    instrument.sample.name = name;
    instrument.sample.loop = XmLoop::forward;
    instrument.sample.loopStart = loopStart;
    instrument.sample.loopLength = static_cast<uint32_t>(frames.size()) - loopStart;
    instrument.sample.frames = std::move(frames);
    instrument.sample.relativeNote = relativeNoteForCycle(cycleFrames);
    instrument.sample.finetune = cycleFinetune;
    return instrument;
}

// Six detuned square waves, the metallic core of hi-hats and cymbals (the ratios of the
// classic analogue drum machines' hat oscillators, moved up into the treble).
struct MetalCluster {
    std::array<uint32_t, 6> phases{};
    std::array<uint32_t, 6> steps{};
    MetalCluster(const std::array<uint32_t, 6>& hertz, uint32_t frameRate) {
        for (size_t i = 0; i < hertz.size(); ++i) steps[i] = phaseStep(uint64_t{hertz[i]} * 1000, frameRate);
    }
    int32_t next() {
        int32_t sum = 0;
        for (size_t i = 0; i < phases.size(); ++i) {
            phases[i] += steps[i];
            sum += (phases[i] & 0x80000000u) ? -5000 : 5000;
        }
        return sum;
    }
};

// High-passed metal plus noise under an exponential fade: hats and cymbals.
std::vector<int32_t> metallicHit(uint32_t frames, uint32_t tauFrames, const std::array<uint32_t, 6>& hertz,
                                 int32_t noiseShare, uint32_t seed) {
    MetalCluster metal(hertz, drumHighRate);
    SynthNoise noise{seed};
    SynthLowPass firstStage{30000};
    SynthLowPass secondStage{30000};
    Fade fade{decayQ16(tauFrames)};
    std::vector<int32_t> out(frames);
    for (uint32_t i = 0; i < frames; ++i) {
        const int32_t raw = metal.next() + (noise.next() * noiseShare >> 8);
        // Two stages of "input minus its low-pass" keep only the sizzle above a few kHz.
        const int32_t high1 = raw - firstStage.next(raw);
        const int32_t high2 = high1 - secondStage.next(high1);
        out[i] = static_cast<int32_t>(high2 * fade.next() >> 30);
    }
    return out;
}

} // namespace

XmInstrument makeKickDrum() {
    const uint32_t frames = drumLowRate * 42 / 100;
    std::vector<int32_t> out(frames);
    Fade body{decayQ16(drumLowRate * 16 / 100)};
    Fade sweep{decayQ16(drumLowRate * 3 / 100)};
    Fade click{decayQ16(drumLowRate / 400)};
    SynthNoise noise{0x6B1C4D2Fu};
    SynthLowPass clickTone{22000};
    uint32_t phase = 0;
    for (uint32_t i = 0; i < frames; ++i) {
        // Pitch falls from 166 Hz to 46 Hz: the punch, then the boom.
        const uint64_t milliHertz = 46000 + (uint64_t{120000} * sweep.next() >> 30);
        const int64_t tone = int64_t{synthSine(phase)} * body.next() >> 30;
        const int64_t knock = int64_t{clickTone.next(noise.next())} * click.next() >> 30;
        out[i] = static_cast<int32_t>(tone + knock / 2);
        phase += phaseStep(milliHertz, drumLowRate);
    }
    return oneShot("kick", saturated(out, drumDrive), drumLowRelativeNote, false);
}

XmInstrument makeSnareDrum() {
    const uint32_t frames = drumHighRate * 26 / 100;
    std::vector<int32_t> out(frames);
    Fade toneFade{decayQ16(drumHighRate * 35 / 1000)};
    Fade noiseFade{decayQ16(drumHighRate * 7 / 100)};
    SynthNoise noise{0x1F2E3D4Cu};
    SynthLowPass upper{40000};  // about 5 kHz
    SynthLowPass lower{5500};   // about 450 Hz
    uint32_t lowPhase = 0;
    uint32_t highPhase = 0;
    const uint32_t lowStep = phaseStep(180000, drumHighRate);
    const uint32_t highStep = phaseStep(330000, drumHighRate);
    for (uint32_t i = 0; i < frames; ++i) {
        const int64_t tone = int64_t{synthSine(lowPhase) + synthSine(highPhase) / 2} * toneFade.next() >> 30;
        const int32_t white = noise.next();
        const int32_t band = upper.next(white) - lower.next(white);
        const int64_t rattle = int64_t{band} * noiseFade.next() >> 30;
        out[i] = static_cast<int32_t>(tone / 2 + rattle * 2);
        lowPhase += lowStep;
        highPhase += highStep;
    }
    return oneShot("snare", saturated(out, drumDrive), drumHighRelativeNote, false);
}

XmInstrument makeClosedHiHat() {
    const auto out = metallicHit(drumHighRate * 7 / 100, drumHighRate * 12 / 1000,
                                 {1437, 2131, 2587, 3659, 3780, 5600}, 300, 0x2468ACE1u);
    XmInstrument hat = oneShot("closed hat", synthNormalise(out, samplePeak), drumHighRelativeNote, true);
    hat.sample.panning = 150;
    return hat;
}

XmInstrument makeOpenHiHat() {
    const auto out = metallicHit(drumHighRate * 35 / 100, drumHighRate * 8 / 100,
                                 {1437, 2131, 2587, 3659, 3780, 5600}, 300, 0x13579BDFu);
    XmInstrument hat = oneShot("open hat", synthNormalise(out, samplePeak), drumHighRelativeNote, true);
    hat.sample.panning = 150;
    return hat;
}

XmInstrument makeCrashCymbal(uint32_t extraFrames) {
    const auto out = metallicHit(drumHighRate * 11 / 10 + extraFrames, drumHighRate * 42 / 100,
                                 {1013, 1479, 1811, 2389, 3167, 4421}, 520, 0x0BADF00Du);
    XmInstrument cymbal = oneShot("crash", synthNormalise(out, samplePeak), drumHighRelativeNote, true);
    cymbal.sample.panning = 96;
    return cymbal;
}

XmInstrument makeBass() {
    constexpr uint32_t cycleFrames = 128;
    constexpr uint32_t sweepCycles = 40;
    constexpr uint32_t loopCycles = 2;
    std::vector<int32_t> out((sweepCycles + loopCycles) * cycleFrames);
    Fade brightness{decayQ16(10)}; // per cycle: the "filter" closes over about ten cycles
    for (uint32_t cycle = 0; cycle < sweepCycles + loopCycles; ++cycle) {
        const int64_t openQ30 = cycle < sweepCycles ? brightness.next() : 0;
        const int32_t cornerQ8 = static_cast<int32_t>(5 * 256 + (int64_t{22 * 256} * openQ30 >> 30));
        std::vector<int32_t> spectrum = synthSawSpectrum(56, cornerQ8);
        spectrum[0] += 14000; // extra fundamental: weight under the saw's buzz
        for (uint32_t i = 0; i < cycleFrames; ++i) {
            const uint32_t frame = cycle * cycleFrames + i;
            out[frame] = synthHarmonicSum(synthLoopPhase(i, 1, cycleFrames), spectrum);
        }
    }
    XmInstrument bass = looped("bass", saturatedTone(out, bassDrive, cycleFrames), sweepCycles * cycleFrames, cycleFrames);
    bass.volumeEnvelope = {{{0, 64}, {6, 62}, {30, 56}}, 2};
    bass.fadeout = 3000;
    return bass;
}

XmInstrument makePad() {
    // 288 cycles of 128 frames make the loop; voices with 286..290 cycles in the same length
    // are detuned by up to 12 cents and all join at the loop end. The chorus beats once per loop.
    constexpr uint32_t cycleFrames = 128;
    constexpr uint32_t baseCycles = 288;
    constexpr uint32_t loopFrames = cycleFrames * baseCycles;
    struct Voice {
        uint32_t cycles;
        int32_t levelQ8;
    };
    constexpr std::array<Voice, 7> voices = {{
        {baseCycles - 2, 180}, {baseCycles - 1, 230}, {baseCycles, 256}, {baseCycles + 1, 230},
        {baseCycles + 2, 180}, {baseCycles * 2 + 1, 90}, {baseCycles / 2, 110},
    }};
    constexpr uint32_t blockFrames = 256;
    std::vector<int32_t> loop(loopFrames);
    for (uint32_t block = 0; block < loopFrames / blockFrames; ++block) {
        // The brightness swells and ebbs once per loop, so the pad keeps moving while held.
        const int32_t swell = synthSine(synthLoopPhase(block * blockFrames, 1, loopFrames));
        const int32_t cornerQ8 = 5 * 256 + (swell * 2 * 256 >> 15);
        const std::vector<int32_t> spectrum = synthSawSpectrum(20, cornerQ8);
        for (uint32_t i = block * blockFrames; i < (block + 1) * blockFrames; ++i) {
            int64_t sum = 0;
            for (const Voice& voice : voices) {
                sum += int64_t{synthHarmonicSum(synthLoopPhase(i, voice.cycles, loopFrames), spectrum)} * voice.levelQ8;
            }
            loop[i] = static_cast<int32_t>(sum >> 8);
        }
    }
    XmInstrument pad = looped("pad", saturatedTone(loop, padDrive, loopFrames), 0, cycleFrames);
    pad.volumeEnvelope = {{{0, 0}, {12, 64}, {40, 64}}, 2};
    pad.fadeout = 500;
    return pad;
}

void soundLeadIn(XmSample& sample, uint32_t frames) {
    const uint32_t loopFrames = sample.loopLength;
    std::vector<int16_t> out(frames + loopFrames);
    for (uint32_t i = 0; i < out.size(); ++i) {
        out[i] = sample.frames[(i + loopFrames - frames % loopFrames) % loopFrames];
    }
    sample.frames = std::move(out);
    sample.loopStart = frames;
}

XmInstrument makeLead() {
    // A pulse wave (a saw minus a shifted saw) whose width sweeps once per 96-cycle loop, after
    // a 16-cycle attack that starts brighter. The two saws move apart symmetrically about the
    // phase, so the sweep changes the tone without bending the pitch.
    constexpr uint32_t cycleFrames = 64;
    constexpr uint32_t attackCycles = 16;
    constexpr uint32_t loopCycles = 96;
    constexpr uint32_t loopStart = attackCycles * cycleFrames;
    constexpr uint32_t loopFrames = loopCycles * cycleFrames;
    std::vector<int32_t> out(loopStart + loopFrames);
    const std::vector<int32_t> steady = synthSawSpectrum(20, 9 * 256);
    for (uint32_t i = 0; i < out.size(); ++i) {
        const uint32_t inLoop = (i + loopFrames - loopStart) % loopFrames;
        std::vector<int32_t> spectrum = steady;
        if (i < loopStart) {
            const int32_t cornerQ8 = 9 * 256 + static_cast<int32_t>((loopStart - i) * 10 * 256 / loopStart);
            spectrum = synthSawSpectrum(20, cornerQ8);
        }
        const uint32_t phase = synthLoopPhase(inLoop, loopCycles, loopFrames);
        // Width between a quarter and three quarters of a turn.
        const int32_t widthWave = synthSine(synthLoopPhase(inLoop, 1, loopFrames));
        const uint32_t halfWidth = 0x40000000u + static_cast<uint32_t>(int64_t{widthWave} * 0x20000000 >> 15);
        out[i] = synthHarmonicSum(phase - halfWidth, spectrum) - synthHarmonicSum(phase + halfWidth, spectrum);
    }
    XmInstrument lead = looped("lead", saturatedTone(out, leadDrive, cycleFrames), loopStart, cycleFrames);
    lead.volumeEnvelope = {{{0, 40}, {2, 64}, {14, 62}}, 2};
    lead.fadeout = 1200;
    lead.sample.panning = 120;
    lead.vibratoType = 0;
    lead.vibratoSweep = 40;
    lead.vibratoDepth = 3;
    lead.vibratoRate = 12;
    return lead;
}

XmInstrument makePluck() {
    constexpr uint32_t cycleFrames = 64;
    constexpr uint32_t sweepCycles = 30;
    std::vector<int32_t> out((sweepCycles + 1) * cycleFrames);
    Fade brightness{decayQ16(8)};
    for (uint32_t cycle = 0; cycle <= sweepCycles; ++cycle) {
        const int64_t openQ30 = cycle < sweepCycles ? brightness.next() : 0;
        const int32_t cornerQ8 = static_cast<int32_t>(4 * 256 + (int64_t{20 * 256} * openQ30 >> 30));
        const std::vector<int32_t> spectrum = synthSquareSpectrum(24, cornerQ8);
        for (uint32_t i = 0; i < cycleFrames; ++i) {
            out[cycle * cycleFrames + i] = synthHarmonicSum(synthLoopPhase(i, 1, cycleFrames), spectrum);
        }
    }
    XmInstrument pluck = looped("pluck", saturatedTone(out, pluckDrive, cycleFrames), sweepCycles * cycleFrames, cycleFrames);
    pluck.sample.panning = 100;
    pluck.volumeEnvelope = {{{0, 64}, {5, 34}, {18, 12}, {44, 0}}, -1};
    return pluck;
}

XmInstrument makeStab() {
    // Root, fifth and octave, each as a pair of saws 0.4 % apart, under a closing "filter" and a
    // fade: the power-chord hit that marks the accents. Recorded at the C-4 rate of a 64-frame
    // cycle, so it transposes with the chord it is played on.
    constexpr uint32_t frameRate = drumLowRate;
    const uint32_t frames = frameRate / 2;
    // Phase steps per frame, in pairs: root, fifth, octave; each pair shares a spectrum whose
    // harmonic count keeps its top partial under the sample's Nyquist frequency.
    const uint32_t rootStep = 0x04000000u; // one turn per 64 frames
    const std::array<uint32_t, 6> steps = {
        rootStep - rootStep / 500, rootStep + rootStep / 500,
        rootStep / 2 * 3 - rootStep / 400, rootStep / 2 * 3 + rootStep / 400,
        rootStep * 2 - rootStep / 300, rootStep * 2 + rootStep / 300,
    };
    std::array<uint32_t, 6> phases = {0, 0x30000000u, 0x60000000u, 0x90000000u, 0xC0000000u, 0xF0000000u};
    Fade level{decayQ16(frameRate * 18 / 100)};
    Fade brightness{decayQ16(frameRate * 8 / 100)};
    constexpr uint32_t blockFrames = 64;
    std::vector<int32_t> out(frames);
    for (uint32_t block = 0; block * blockFrames < frames; ++block) {
        int64_t openQ30 = brightness.gainQ30;
        for (uint32_t i = 0; i < blockFrames; ++i) brightness.next();
        const int32_t cornerQ8 = static_cast<int32_t>(3 * 256 + (int64_t{14 * 256} * openQ30 >> 30));
        std::array<std::vector<int32_t>, 3> spectra = {synthSawSpectrum(30, cornerQ8), synthSawSpectrum(20, cornerQ8),
                                                       synthSawSpectrum(15, cornerQ8)};
        for (uint32_t i = block * blockFrames; i < frames && i < (block + 1) * blockFrames; ++i) {
            int64_t sum = 0;
            for (size_t v = 0; v < steps.size(); ++v) {
                sum += synthHarmonicSum(phases[v], spectra[v / 2]);
                phases[v] += steps[v];
            }
            out[i] = static_cast<int32_t>(sum * level.next() >> 30);
        }
    }
    XmInstrument stab = oneShot("stab", synthNormalise(out, samplePeak), relativeNoteForCycle(64), false);
    stab.sample.finetune = cycleFinetune;
    return stab;
}
