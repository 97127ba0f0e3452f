// Opens an EDF/BDF file with EDFlib, the strictest reader we know, and prints what it sees as
// one JSON object: {"error":N} when it refuses the file, otherwise the file type, record count,
// signals, annotations and the first samples of each signal (physical values).
// Used only by the tests; the application never links EDFlib.
#include <cstdio>
#include <cstdlib>
#include <edflib.h>

static void print_string(const char* s)
{
    putchar('"');
    for (; *s; ++s) {
        unsigned char c = (unsigned char)*s;
        if (c == '"' || c == '\\')
            printf("\\%c", c);
        else if (c < 32)
            printf("\\u%04x", c);
        else
            putchar(c);
    }
    putchar('"');
}

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    int maxSamples = argc > 2 ? atoi(argv[2]) : 1000;
    struct edf_hdr_struct h;
    if (edfopen_file_readonly(argv[1], &h, EDFLIB_READ_ALL_ANNOTATIONS) != 0) {
        printf("{\"error\":%d}\n", h.filetype);
        return 1;
    }
    printf("{\"filetype\":%d,\"records\":%lld,\"duration\":%lld,\"subsecond\":%lld,\"signals\":[", h.filetype,
           h.datarecords_in_file, h.file_duration, h.starttime_subsecond);
    double* buf = (double*)malloc(sizeof(double) * (size_t)(maxSamples > 0 ? maxSamples : 1));
    for (int s = 0; s < h.edfsignals; ++s) {
        printf(s ? ",{" : "{");
        printf("\"label\":");
        print_string(h.signalparam[s].label);
        printf(",\"samplesPerRecord\":%d,\"samplesInFile\":%lld,\"prefilter\":",
               h.signalparam[s].smp_in_datarecord, h.signalparam[s].smp_in_file);
        print_string(h.signalparam[s].prefilter);
        long long n = h.signalparam[s].smp_in_file < maxSamples ? h.signalparam[s].smp_in_file : maxSamples;
        int got = edfread_physical_samples(h.handle, s, (int)n, buf);
        printf(",\"samples\":[");
        for (int i = 0; i < got; ++i)
            printf(i ? ",%.9g" : "%.9g", buf[i]);
        printf("]}");
    }
    printf("],\"annotations\":[");
    for (long long i = 0; i < h.annotations_in_file; ++i) {
        struct edf_annotation_struct a;
        if (edf_get_annotation(h.handle, (int)i, &a) != 0)
            continue;
        printf(i ? ",{" : "{");
        printf("\"onset\":%lld,\"duration\":%lld,\"text\":", a.onset, a.duration_l);
        print_string(a.annotation);
        printf("}");
    }
    printf("]}\n");
    free(buf);
    edfclose_file(h.handle);
    return 0;
}
