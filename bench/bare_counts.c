/* drift's pauses without drift: 21 times 100 000 000 counts of a volatile
 * 32-bit counter, as its "Пуск" makes them, and nothing else. */
#include <stdint.h>

volatile int32_t delayCount;

int main(void)
{
    for (int16_t circleX = -10; circleX <= 10; circleX++) {
        delayCount = 1;
        while (delayCount <= 100000000)
            delayCount = delayCount + 1;
    }
    return 0;
}
